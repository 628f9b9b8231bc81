#pragma once

// What the section "#BasicText" says of the model as a whole: its computed
// mass properties (mass_prop_ptr: volume, surfarea, density, aver_density,
// cg), its material (mat_name_ptr, material_arr) and its unit system
// (principal_sys_units).

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "typed/typed_model.h"

namespace wurlo::typed {

// Fills mass, material and units of `model` where the file holds them; the
// material falls back to model.materialParameter (PTC_MATERIAL_NAME), so
// the parameter table must have been read.
void readModelFacts(std::string_view data, TypedModel& model);

// The elements of a real array value that starts at `offset` (its F8 and
// count, where given, in front), `count` of them: repeats given as often as
// they stand for, a null or an element not decoded as nullopt. Fewer where
// the bytes end or do not fit.
[[nodiscard]] std::vector<std::optional<double>> realElements(std::string_view data, std::size_t offset,
                                                              std::size_t end, std::size_t count);

}  // namespace wurlo::typed
