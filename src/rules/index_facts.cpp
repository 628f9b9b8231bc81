#include "rules/index_facts.h"

namespace wurlo::rules {

std::string indexFactColumns() {
    return ", f.facts_read, f.volume, f.mass, f.density, f.default_density, f.material, f.units, "
           "(SELECT width || 'x' || height FROM previews WHERE hash = f.preview_hash)";
}

std::optional<ModelFacts> indexFactsOfRow(const index::Statement& row, int first) {
    // An entry stored before the index kept the facts has none to give.
    if (row.columnInt(first) == 0) return std::nullopt;
    ModelFacts facts;
    if (!row.columnIsNull(first + 1)) {
        if (!row.columnIsNull(first + 2)) facts.mass = row.columnDouble(first + 2);
        if (!row.columnIsNull(first + 3)) facts.density = row.columnDouble(first + 3);
        facts.defaultDensity = row.columnInt(first + 4) != 0;
    }
    if (!row.columnIsNull(first + 5)) facts.material = row.columnText(first + 5);
    if (!row.columnIsNull(first + 6)) facts.units = row.columnText(first + 6);
    if (!row.columnIsNull(first + 7)) {
        facts.preview = true;
        facts.previewSize = row.columnText(first + 7);
    }
    return facts;
}

}  // namespace wurlo::rules
