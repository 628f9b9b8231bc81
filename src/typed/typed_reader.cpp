#include "typed/typed_reader.h"

#include <fstream>
#include <iterator>
#include <new>
#include <system_error>

#include "typed/components.h"
#include "typed/model_facts.h"
#include "typed/param_table.h"
#include "typed/sections.h"
#include "typed/thumbnail.h"

namespace wurlo::typed {

TypedModel readTypedModel(std::string_view bytes, const ReadOptions& options) {
    TypedModel model;
    const FirstLine first = readFirstLine(bytes);
    model.modelType = first.modelType;
    model.release = first.release;
    readParameterTable(bytes, model, options);
    readComponents(bytes, model);
    readModelFacts(bytes, model);
    model.thumbnail = readThumbnail(bytes, options.thumbnailBytes);
    return model;
}

Result<TypedModel> readTypedFile(const std::filesystem::path& path, const ReadOptions& options) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) return Error(ErrorKind::NotFound, "no such file");
    // A folder opens as a stream on some systems and fails only when read.
    if (!std::filesystem::is_regular_file(status)) return Error(ErrorKind::NotAFile, "not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error(ErrorKind::ReadFailed, "cannot open");
    // One read of the size the file has now; a file that grew since is
    // read on to its end.
    std::string bytes;
    try {
        const auto size = std::filesystem::file_size(path, ec);
        bytes.resize(ec ? 0 : static_cast<std::size_t>(size));
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        if (in) bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return Error(ErrorKind::ReadFailed, "read error");
    } catch (const std::bad_alloc&) {
        return Error(ErrorKind::NoMemory, "not enough memory");
    }
    if (in.bad()) return Error(ErrorKind::ReadFailed, "read error");
    return readTypedModel(bytes, options);
}

}  // namespace wurlo::typed
