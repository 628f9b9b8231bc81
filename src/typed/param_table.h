#pragma once

// The model's own parameter table in the "#LargeText" section: the sets of
// relsymdata > relsym_set_arr (relpar_sets in the oldest files), each with
// an id, a type and a table of records {name, sym_class, attr, value{type,
// value(...)}, bak_val, ...}.

#include <string_view>

#include "typed/typed_model.h"

namespace wurlo::typed {

// Fills tableFound, complete, problem, parameters and massProperties of
// `model`; modelType must already be set (it picks the model's own set).
void readParameterTable(std::string_view data, TypedModel& model, const ReadOptions& options = {});

}  // namespace wurlo::typed
