#pragma once

// The components of an assembly, from whichever record its release keeps:
// the text header's dependency records (up to about release 1436), the
// member list of the solid (about 1458-1475), or the component features
// (1607 and later, one per placed component, duplicates kept).

#include <string_view>
#include <vector>

#include "typed/typed_model.h"

namespace wurlo::typed {

// Fills componentSource, componentsComplete and components of `model`.
void readComponents(std::string_view data, TypedModel& model);

// The dependency records of the text header alone (for tests and the
// survey); empty when the header has none.
[[nodiscard]] std::vector<Component> readHeaderDependencies(std::string_view data);

}  // namespace wurlo::typed
