#pragma once

// Whether the bytes of a file that was read look like a model file at all,
// and whether they say it is damaged. Only what the bytes themselves show
// counts, so that no whole file is ever called damaged:
//   - not a model file: the file is empty, or has neither the first line
//     of a model file ("#UGC:") nor the marker its data begins with
//     ("#BasicData");
//   - damaged: it has the first line of a model file but not the data
//     marker (a copy cut short before its data), or it has the table of
//     contents of later releases ("#UGC_TOC" in its header) but not the end
//     mark ("#END_OF_UGC") that every such whole file ends in. Files of
//     earlier releases end without that mark, so for them it says nothing.

#include <cstdint>
#include <string_view>

#include "engine/windowed_bytes.h"

namespace wurlo {

enum class ModelFileVerdict { Model, NotAModelFile, Damaged };

// `hasDataMarker`: the file holds "#BasicData" (the extraction's search
// for it found it).
[[nodiscard]] ModelFileVerdict judgeModelFile(WindowedBytes& bytes, bool hasDataMarker);

}  // namespace wurlo
