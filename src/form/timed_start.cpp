// The one-second tick: the clock, and the batch run at the chosen hour.
#include <chrono>
#include <cstdio>
#include <ctime>

#include "form/form1.h"

namespace wurlo {

namespace {

// The local time as "HH:MM:SS" on a 24-hour clock, whatever the user's
// regional settings: the hour rule below compares the first two characters
// with the entries "00" to "23" of combo_zeit.
std::string clockText(std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The tick runs on the GUI thread only, so the shared buffer of
    // localtime is not raced.
    const std::tm* local = std::localtime(&seconds);
    if (local == nullptr) return "00:00:00";
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local->tm_hour, local->tm_min, local->tm_sec);
    return text;
}

}  // namespace

void Form1::Timer1_Timer() {
    lbl_time = clockText(host->Now());

    // A timed start that found the program busy waits for the next idle tick.
    if (m_timedStartPending && !IsBusy()) {
        m_timedStartPending = false;
        Verzeichnissuche();
        host->TimedRunFinished();
    }

    if (combo_zeit == kNoHourChosen) return;
    if (lbl_time.substr(0, 2) != combo_zeit) return;
    // Reset first: the choice starts one run, and ticks that arrive during
    // the run only update the clock.
    combo_zeit = kNoHourChosen;
    if (IsBusy()) {
        m_timedStartPending = true;
        return;
    }
    Verzeichnissuche();
    host->TimedRunFinished();
}

}  // namespace wurlo
