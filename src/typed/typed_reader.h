#pragma once

// The typed reader: a model file's own parameter table and components,
// read from its tagged stream. It reads the whole file into memory once and
// never throws for damaged input; what it could not read is said in
// TypedModel::complete, problem and componentsComplete.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "typed/typed_model.h"

namespace wurlo::typed {

[[nodiscard]] TypedModel readTypedModel(std::string_view bytes, const ReadOptions& options = {});

// nullopt when the file cannot be read; `error` then says why, in English.
[[nodiscard]] std::optional<TypedModel> readTypedFile(const std::filesystem::path& path, std::string& error,
                                                      const ReadOptions& options = {});

}  // namespace wurlo::typed
