#include "engine/model_file_verdict.h"

#include <string>

#include "typed/sections.h"

namespace wurlo {
namespace {

// The header, the table of contents' first line among it, lies well within
// this many bytes of the start.
constexpr int64_t kHeaderArea = 8192;
constexpr int64_t kTailLength = 64;

}  // namespace

ModelFileVerdict judgeModelFile(WindowedBytes& bytes, bool hasDataMarker) {
    if (bytes.size() == 0) return ModelFileVerdict::NotAModelFile;
    // Copied: the next view may replace the window this one lies in.
    const std::string head(bytes.from(0, kHeaderArea).substr(0, kHeaderArea));
    const bool modelFirstLine = head.starts_with("#UGC:");
    if (!modelFirstLine) return hasDataMarker ? ModelFileVerdict::Model : ModelFileVerdict::NotAModelFile;
    if (!hasDataMarker) return ModelFileVerdict::Damaged;
    if (head.find("\n#UGC_TOC ") == std::string::npos) return ModelFileVerdict::Model;
    const int64_t tailStart = bytes.size() > kTailLength ? bytes.size() - kTailLength : 0;
    const std::string_view tail = bytes.from(tailStart, kTailLength);
    return typed::hasEndMark(tail) ? ModelFileVerdict::Model : ModelFileVerdict::Damaged;
}

}  // namespace wurlo
