#pragma once

// The directory batch run as a function of the record, so that the window
// (through Form1::Verzeichnissuche) and the command-line tool run exactly the
// same collection and processing: every "*.prt.*" below form.lbl_Dir, then
// every "*.asm.*", into List1, and then Parametersuche for each in turn.

#include <cstdint>
#include <functional>
#include <string>

namespace wurlo {

class Form1;

enum class BatchOutcome {
    Refused,       // an extraction or another run was in progress; nothing changed
    NothingFound,  // no model file below the folder; "Keine Dateien gefunden" was shown
    SearchFailed,  // the finder failed; its description was shown, nothing processed
    Processed,     // every collected file went through Parametersuche
};

struct BatchResult {
    BatchOutcome outcome = BatchOutcome::Refused;
    std::string errorDescription;  // with SearchFailed
    int64_t processed = 0;         // files handed to Parametersuche
};

// Gives the form its finder if it has none yet, and sends the finder's
// events and event pump to the form's handlers and host. Start-up calls it;
// every batch run calls it again, so a finder made elsewhere is wired too.
void attachFinder(Form1& form);

// One whole batch run over the folder in form.lbl_Dir, without a question.
// afterEachFile, when set, runs after each file's Parametersuche with the
// index of that file in List1.
BatchResult runDirectoryBatch(Form1& form, const std::function<void(int64_t index)>& afterEachFile = {});

}  // namespace wurlo
