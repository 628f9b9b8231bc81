#pragma once

// A file a run writes besides its reports (a summary table, a workbook, a
// database, a merge target) must never take the place of one of the run's
// inputs. `wurlo-cli -o out --csv *.prt.*` puts the first part file after
// --csv; writing the table there would destroy a model file. Every writer of
// such a target checks it with checkOutputTarget before it writes anything.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace wurlo {

// True for a file name of a model file's form, without regard to case:
// "x.prt", "x.prt.N", "x.asm", "x.asm.N" (N a run of digits). Folders before
// the name, with either separator, are ignored.
[[nodiscard]] bool hasModelFileName(std::string_view path);

// Ok, or ErrorKind::Refused with an English message naming the target, when
// the target has a model file's name, is one of `inputs` (the model files or
// shard indexes of the run, also through another spelling or a link), or
// lies below `batchFolder` under a name the batch collects ("*.prt.*",
// "*.asm.*").
[[nodiscard]] Status checkOutputTarget(const std::string& target, const std::vector<std::string>& inputs,
                                       const std::optional<std::string>& batchFolder = std::nullopt);

}  // namespace wurlo
