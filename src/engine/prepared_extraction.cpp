#include "engine/prepared_extraction.h"

#include <cerrno>
#include <new>
#include <utility>

#include "engine/model_file.h"
#include "report/path_split.h"

namespace wurlo {

ExtractionInput extractionInput(const std::string& path, std::vector<std::string> names,
                                const ModelFile& file) {
    const std::string ext = GetExt(path);
    ExtractionInput input;
    input.bytes = file.bytes;
    input.state = file.state;
    input.names = std::move(names);
    input.isAssembly = ext == ".asm" || ext == ".ASM";
    input.path = path;
    return input;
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

PreparedExtraction prepareExtraction(std::string path, std::vector<std::string> names) {
    PreparedExtraction prepared;
    prepared.path = std::move(path);
    prepared.names = std::move(names);
    // The bytes live only as long as the extraction needs them.
    const ModelFile file = readModelFileOrNoMemory(prepared.path);
    prepared.result = extractParameters(extractionInput(prepared.path, prepared.names, file));
    prepared.result.modelFileError = file.error;
    return prepared;
}

}  // namespace wurlo
