#pragma once

// The facts of a model file as a vault index holds them, in the shape the
// rules are checked against: the columns asked of the files table and how
// a row of them reads.

#include <optional>
#include <string>

#include "index/sqlite_db.h"
#include "rules/model_facts.h"

namespace wurlo::rules {

// The files table's fact columns, each behind a comma, for a SELECT on the
// table under the name "f".
[[nodiscard]] std::string indexFactColumns();

// The facts of one row, whose fact columns begin at `first`; nullopt for an
// entry stored before the index kept them.
[[nodiscard]] std::optional<ModelFacts> indexFactsOfRow(const index::Statement& row, int first);

}  // namespace wurlo::rules
