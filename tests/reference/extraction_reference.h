#pragma once

// The extraction run as the program first did it, step by step on top of the
// block-wise search: every search opens and reads the file again, and every
// name reads the whole file once more. Two corrections are built in because
// the engine has them too: the component scan ends after the pass whose
// record search finds nothing, and the newer-format flag can be given by the
// caller (from the file's first line). The yardstick for the engine's
// extraction and the slow path of the benchmarks; not part of the program.

#include <cstdint>
#include <string>
#include <vector>

namespace wurlo::reference {

struct LiteralRun {
    std::vector<std::string> values;      // Windows-1252 bytes
    std::vector<std::string> components;  // Windows-1252 bytes, header first
    // The fields as the run leaves them, starting from the record's initial
    // values.
    std::string P1 = "P1";
    std::string txt_P1 = "txt_P1";
    std::string lbll;
    std::string lblr;
    std::string Label1;
    std::string Label2;
    std::string lbl_status = "please wait...";
    double ProgressBar1 = 0;
    int64_t lngAsmPos = 1;
    int64_t lngAsmPrev = 0;
};

// `names` are Windows-1252 bytes.
[[nodiscard]] LiteralRun literalExtraction(const std::string& path, const std::vector<std::string>& names,
                                           bool isAssembly, bool newerByRelease);

}  // namespace wurlo::reference
