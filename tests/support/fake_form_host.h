#pragma once

// The one FormHost of the tests. It records what the core asked of the
// window: every message box with its buttons, every change of the busy
// pointer, every call of the event pump, every file handed to the shell and
// every showing and closing of the info window. Questions are answered from a
// queue (Yes when it is empty), onDoEvents stands in for whatever the user
// does while events are processed, such as a click on the stop image, and
// the clock stands still at `now`; stopRequested says when a run is asked
// to stop.

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "form/form_host.h"

namespace wurlo::test {

class FakeFormHost : public FormHost {
public:
    struct Box {
        std::string text;
        MsgBoxButtons buttons;
    };

    void DoEvents() override {
        ++doEventsCalls;
        if (onDoEvents) onDoEvents();
    }

    MsgBoxResult MsgBox(const std::string& text, MsgBoxButtons buttons) override {
        boxes.push_back({text, buttons});
        if (buttons == MsgBoxButtons::OK) return MsgBoxResult::OK;
        if (answers.empty()) return MsgBoxResult::Yes;
        const MsgBoxResult answer = answers.front();
        answers.pop_front();
        return answer;
    }

    void SetBusyPointer(bool busy) override {
        this->busy = busy;
        pointerChanges.push_back(busy);
    }

    void OpenWithShell(const std::string& file) override { opened.push_back(file); }
    void ShowInfoWindow() override { ++infoWindowShows; }
    void CloseInfoWindow() override { ++infoWindowCloses; }

    std::chrono::system_clock::time_point Now() override { return now; }
    void TimedRunFinished() override { ++timedRunsFinished; }
    bool StopRequested() override { return stopRequested && stopRequested(); }

    [[nodiscard]] std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const Box& box : boxes) texts.push_back(box.text);
        return texts;
    }

    std::function<void()> onDoEvents;
    // Whether the run is asked to stop, asked at each of its checks; empty: never.
    std::function<bool()> stopRequested;
    std::deque<MsgBoxResult> answers;
    std::vector<Box> boxes;
    std::vector<bool> pointerChanges;
    bool busy = false;
    long doEventsCalls = 0;
    std::vector<std::string> opened;  // files handed to the shell, in order
    int infoWindowShows = 0;
    int infoWindowCloses = 0;
    std::chrono::system_clock::time_point now{};
    int timedRunsFinished = 0;
};

}  // namespace wurlo::test
