#pragma once

// The typed reader: a model file's own parameter table and components,
// read from its tagged stream. It reads the whole file into memory once and
// never throws for damaged input; what it could not read is said in
// TypedModel::complete, problem and componentsComplete.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "typed/typed_model.h"

namespace wurlo::typed {

[[nodiscard]] TypedModel readTypedModel(std::string_view bytes, const ReadOptions& options = {});

// The model of the file, or why it cannot be read: NotFound, NotAFile
// (a folder, a FIFO, a device) or ReadFailed, with an English message.
[[nodiscard]] Result<TypedModel> readTypedFile(const std::filesystem::path& path,
                                               const ReadOptions& options = {});

}  // namespace wurlo::typed
