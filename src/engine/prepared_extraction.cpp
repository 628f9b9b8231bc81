#include "engine/prepared_extraction.h"

#include <cerrno>
#include <new>
#include <utility>

#include "engine/model_file.h"
#include "engine/value_extraction.h"
#include "report/path_split.h"

namespace wurlo {

ExtractionInput extractionInput(const std::string& path, std::vector<std::string> names,
                                OpenedModelFile& file) {
    const std::string ext = GetExt(path);
    ExtractionInput input;
    input.source = file.bytes ? &*file.bytes : nullptr;
    input.state = file.state;
    input.error = file.error;
    input.names = std::move(names);
    input.isAssembly = ext == ".asm" || ext == ".ASM";
    input.path = path;
    return input;
}

ExtractionResult extractFile(const std::string& path, std::vector<std::string> names, OpenedModelFile& file,
                             const ExtractionProgress& progress, ValueSource source) {
    const auto asUnreadable = [&](Error error, std::vector<std::string> runNames) {
        OpenedModelFile failed;
        failed.state = ModelFileState::Unreadable;
        failed.error = std::move(error);
        return extractParameters(extractionInput(path, std::move(runNames), failed), progress);
    };
    std::vector<std::string> kept = names;
    try {
        ExtractionResult result =
            extractValues(extractionInput(path, std::move(names), file), source, progress);
        if (file.bytes && file.bytes->failure()) return asUnreadable(*file.bytes->failure(), std::move(kept));
        return result;
    } catch (const std::bad_alloc&) {
        file.bytes.reset();
        return asUnreadable(Error(ErrorKind::NoMemory, "not enough memory", ENOMEM), std::move(kept));
    }
}

ModelFile readModelFileOrNoMemory(const std::string& path, const std::function<void()>& pump) {
    try {
        return readModelFile(path, pump);
    } catch (const std::bad_alloc&) {
        ModelFile file;
        file.state = ModelFileState::Unreadable;
        file.error = Error(ErrorKind::NoMemory, "not enough memory", ENOMEM);
        return file;
    }
}

PreparedExtraction prepareExtraction(std::string path, std::vector<std::string> names, ValueSource source) {
    // The bytes live only as long as the extraction needs them.
    OpenedModelFile file = openModelFile(path);
    return prepareExtraction(std::move(path), std::move(names), file, source);
}

PreparedExtraction prepareExtraction(std::string path, std::vector<std::string> names, OpenedModelFile& file,
                                     ValueSource source) {
    PreparedExtraction prepared;
    prepared.path = std::move(path);
    prepared.names = std::move(names);
    prepared.source = source;
    prepared.result = extractFile(prepared.path, prepared.names, file, {}, source);
    return prepared;
}

}  // namespace wurlo
