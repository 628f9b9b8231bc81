#pragma once

// The versions of one model among many files: "bracket.prt.3" and
// "bracket.prt.4" in one folder are two versions of the model
// "bracket.prt"; the same name in another folder is another model's history.

#include <cstdint>
#include <string>
#include <vector>

#include "compare/model_comparison.h"

namespace wurlo::compare {

struct VersionSeries {
    std::string folder;              // as the paths spell it, with its separator
    std::string model;               // "<name>.<type>" in ASCII lower case
    std::vector<std::string> files;  // oldest version first
};

// The series of `model` among `paths`. `model` is a model name ("bracket"),
// a name with its type ("bracket.prt", only that type) or a file name
// ("bracket.prt.3", its model); ASCII case does not matter. Series are in
// the order of their folders' first file in `paths`; files of equal version
// keep their order.
[[nodiscard]] std::vector<VersionSeries> versionSeries(const std::vector<std::string>& paths,
                                                       const std::string& model);

// One version in a history, with what changed against the one before.
struct HistoryStep {
    std::string file;
    std::string version;      // the digits of the file name
    int64_t scannedNs = 0;    // from an index: when it was scanned; 0 otherwise
    bool read = true;         // false: the file could not be read
    std::string readError;    // English, when !read
    bool first = true;        // no earlier version to compare with
    ModelComparison changes;  // against the previous version that was read
};

struct History {
    VersionSeries series;
    std::vector<HistoryStep> steps;  // oldest first
};

// What a history needs of one version: its snapshot, or why it could not
// be had (an English message).
struct VersionRead {
    bool read = false;
    std::string error;
    ModelSnapshot snapshot;
    int64_t scannedNs = 0;
};

// Each version of `series` read by `read` and compared with the previous
// one that could be read.
template <class Read>
History historyOf(const VersionSeries& series, Read&& read);

[[nodiscard]] History historyFromReads(const VersionSeries& series, const std::vector<VersionRead>& reads);

template <class Read>
History historyOf(const VersionSeries& series, Read&& read) {
    std::vector<VersionRead> reads;
    reads.reserve(series.files.size());
    for (const std::string& file : series.files) reads.push_back(read(file));
    return historyFromReads(series, reads);
}

}  // namespace wurlo::compare
