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

// The parameter table's values, or nothing when the file has no readable
// table or is too large to hold whole.
std::optional<TableValues> tableValuesOf(const ExtractionInput& input) {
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
        return valuesFromTable(typed::readTypedModel(bytes), input.names, input.isAssembly);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace

ExtractionResult extractValues(const ExtractionInput& input, ValueSource source,
                               const ExtractionProgress& progress) {
    if (source == ValueSource::Text || input.state != ModelFileState::Read)
        return extractParameters(input, progress);

    if (std::optional<TableValues> values = tableValuesOf(input)) {
        ExtractionResult result = tableResult(input, std::move(*values));
        // The table lies in the data the marker begins.
        std::optional<WindowedBytes> inMemory;
        if (!input.source) inMemory.emplace(input.bytes);
        result.verdict = judgeModelFile(inMemory ? *inMemory : *input.source, true);
        if (progress) progress(ExtractionStep::Name, result);
        return result;
    }
    ExtractionResult result = extractParameters(input, progress);
    result.tableFallback = true;
    result.lbl_status = std::string(kStatusTableFallback);
    return result;
}

}  // namespace wurlo
