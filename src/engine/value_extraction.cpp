#include "engine/value_extraction.h"

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/table_values.h"
#include "engine/windowed_bytes.h"
#include "typed/typed_reader.h"

namespace wurlo {
namespace {

constexpr double kFullBar = 3600;

// The typed reader needs the whole file in memory. A file larger than one
// reading window is copied whole up to this size; a larger one keeps the
// text cut, so a batch never holds more than this for one file.
constexpr int64_t kTableWholeFileLimit = int64_t{160} << 20;

// The fields a table run leaves, as the byte cut leaves them after its last
// name: the last name and value in the probe fields and a full bar. The
// byte positions (Label1, Label2) and cut ends (lbll, lblr) mean nothing
// here and keep what they showed.
ExtractionResult tableResult(const ExtractionInput& input, TableValues&& values) {
    ExtractionResult result;
    result.modelFileState = input.state;
    result.lbl_cnt = std::to_string(input.names.size());
    for (const std::string& name : input.names) {
        result.P1 = name;
        if (name.empty()) break;
    }
    if (!values.values.empty()) {
        result.txt_P1 = values.values.back();
        result.ProgressBar1 =
            kFullBar / static_cast<double>(input.names.size()) * static_cast<double>(values.values.size());
    }
    if (values.components.size() > 1) result.txt_P1 = values.components.back();
    result.List_ergeb = std::move(values.values);
    result.valueTypes = std::move(values.types);
    result.List_ASM = std::move(values.components);
    return result;
}

// The typed reader's model of the file, or nothing when the file is too
// large to hold whole or cannot be held in memory.
std::optional<typed::TypedModel> typedModelOf(const ExtractionInput& input) {
    std::string copy;
    std::string_view bytes = input.bytes;
    if (input.source) {
        if (input.source->isWhole()) {
            bytes = input.source->whole();
        } else if (input.source->size() > kTableWholeFileLimit) {
            return std::nullopt;
        } else {
            Result<std::string> all = input.source->copyAll();
            if (!all) return std::nullopt;  // a failed read is seen by the text cut too
            copy = std::move(*all);
            bytes = copy;
        }
    }
    try {
        return typed::readTypedModel(bytes);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// The text cut of a file whose table could not be read, with the typed
// reader's components where it found them: the cut's component scan knows
// one layout only and misses the lists of later releases.
ExtractionResult fallbackResult(const ExtractionInput& input, const std::optional<typed::TypedModel>& model,
                                const ExtractionProgress& progress) {
    ExtractionResult result = extractParameters(input, progress);
    result.tableFallback = true;
    result.lbl_status = std::string(kStatusTableFallback);
    if (!model || !input.isAssembly) return result;
    if (std::optional<std::vector<std::string>> lines = componentLines(*model)) {
        result.List_ASM = std::move(*lines);
        if (result.List_ASM.size() > 1) result.txt_P1 = result.List_ASM.back();
    }
    return result;
}

}  // namespace

ExtractionResult extractValues(const ExtractionInput& input, ValueSource source,
                               const ExtractionProgress& progress) {
    if (source == ValueSource::Text || input.state != ModelFileState::Read)
        return extractParameters(input, progress);

    const std::optional<typed::TypedModel> model = typedModelOf(input);
    if (model) {
        if (std::optional<TableValues> values = valuesFromTable(*model, input.names, input.isAssembly)) {
            ExtractionResult result = tableResult(input, std::move(*values));
            // The table lies in the data the marker begins.
            std::optional<WindowedBytes> inMemory;
            if (!input.source) inMemory.emplace(input.bytes);
            result.verdict = judgeModelFile(inMemory ? *inMemory : *input.source, true);
            if (progress) progress(ExtractionStep::Name, result);
            return result;
        }
    }
    return fallbackResult(input, model, progress);
}

}  // namespace wurlo
