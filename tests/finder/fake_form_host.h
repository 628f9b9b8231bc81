#pragma once

// A FormHost that records what the core asked of the window: every message
// box with its buttons, every change of the busy pointer and every call of
// the event pump. Questions are answered from a queue (Yes when it is empty),
// and onDoEvents stands in for whatever the user does while events are
// processed, such as a click on the stop image.

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/form_host.h"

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

    std::chrono::system_clock::time_point Now() override { return now; }
    void TimedRunFinished() override { ++timedRunsFinished; }

    [[nodiscard]] std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const Box& box : boxes) texts.push_back(box.text);
        return texts;
    }

    std::function<void()> onDoEvents;
    std::deque<MsgBoxResult> answers;
    std::vector<Box> boxes;
    std::vector<bool> pointerChanges;
    bool busy = false;
    long doEventsCalls = 0;
    std::chrono::system_clock::time_point now{};
    int timedRunsFinished = 0;
};

}  // namespace wurlo::test
