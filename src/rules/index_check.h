#pragma once

// The rules against every model file of a vault index, answered from the
// index alone: no model file is opened. The files are shared out by id
// range over several threads, each with its own connection, all reading
// the same commit, so that a scan going on meanwhile changes nothing of
// the answer.
//
// From the index, a component counts as found when the index holds a
// model file of its name and kind anywhere in the indexed folder; the bill
// is followed through each sub-assembly's components as indexed.

#include "base/error.h"
#include "index/vault_index.h"
#include "rules/finding.h"
#include "rules/rule_set.h"

namespace wurlo::rules {

// `mostThreads`: 0 the cores (up to 32), 1 the index's own connection alone.
// The report's findings come in path order; its files list every file
// only with `listEveryFile` (JUnit XML needs them; a count does not).
[[nodiscard]] Result<CheckReport> checkIndex(index::VaultIndex& index, const RuleSet& rules,
                                             bool listEveryFile, int mostThreads = 0);

}  // namespace wurlo::rules
