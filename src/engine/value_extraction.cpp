#include "engine/value_extraction.h"

#include <utility>

#include "engine/table_values.h"
#include "typed/typed_reader.h"

namespace wurlo {
namespace {

constexpr double kFullBar = 3600;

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

}  // namespace

ExtractionResult extractValues(const ExtractionInput& input, ValueSource source,
                               const ExtractionProgress& progress) {
    if (source == ValueSource::Text || input.state != ModelFileState::Read)
        return extractParameters(input, progress);

    const typed::TypedModel model = typed::readTypedModel(input.bytes);
    if (std::optional<TableValues> values = valuesFromTable(model, input.names, input.isAssembly)) {
        ExtractionResult result = tableResult(input, std::move(*values));
        if (progress) progress(ExtractionStep::Name, result);
        return result;
    }
    ExtractionResult result = extractParameters(input, progress);
    result.tableFallback = true;
    result.lbl_status = std::string(kStatusTableFallback);
    return result;
}

}  // namespace wurlo
