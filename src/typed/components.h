#pragma once

// The components of an assembly, from whichever record its release keeps:
// the text header's dependency records (up to about release 1436); the
// component features (1607 and later, one per placed component, duplicates
// kept, deleted features left out); or else the solid's member list, its
// family-table instances named from the dependency table. Components that
// a feature or the dependency table places but the solid does not hold are
// kept apart (componentsNotInSolid). docs/FORMAT.md has the records.

#include <string_view>
#include <vector>

#include "typed/component_records.h"
#include "typed/typed_model.h"

namespace wurlo::typed {

// Fills componentSource, componentsComplete, componentsProblem, components
// and componentsNotInSolid of `model`. A list read from the binary sections
// of a file without its end mark is flagged as cut short.
void readComponents(std::string_view data, TypedModel& model);

// The dependency records of the text header alone: one record per
// placement, with the placing feature's id (a model whose placements the
// header does not list gives one record without an id); empty when the
// header has none.
[[nodiscard]] std::vector<ComponentRecord> readHeaderDependencies(std::string_view data);

}  // namespace wurlo::typed
