#include "typed/typed_reader.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "typed/components.h"
#include "typed/param_table.h"
#include "typed/sections.h"

namespace wurlo::typed {

TypedModel readTypedModel(std::string_view bytes, const ReadOptions& options) {
    TypedModel model;
    const FirstLine first = readFirstLine(bytes);
    model.modelType = first.modelType;
    model.release = first.release;
    readParameterTable(bytes, model, options);
    readComponents(bytes, model);
    return model;
}

std::optional<TypedModel> readTypedFile(const std::filesystem::path& path, std::string& error,
                                        const ReadOptions& options) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code ec;
        error = std::filesystem::exists(path, ec) ? "cannot open" : "no such file";
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "read error";
        return std::nullopt;
    }
    return readTypedModel(bytes, options);
}

}  // namespace wurlo::typed
