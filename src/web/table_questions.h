#pragma once

// The questions whose answer is a table, asked from a request's
// parameters: each names the core function that answers it, so the page,
// its downloads and the command line show the same rows.
//   search      q (the search box: NAME=WERT / NAME~TEXT joined by ";",
//               otherwise a full-text search), p (asked-for names, repeated)
//   where-used  name (a model)
//   bill        name (a model), flat ("1": one row per part)
//   changes     since (a moment; without it, the last scan)
// A parameter that is missing, too long or malformed fails with
// ErrorKind::Usage and a German message for the page.

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "bom/bom_mass.h"
#include "index/index_query.h"
#include "index/vault_index.h"
#include "rules/rule_set.h"
#include "table/result_table.h"
#include "web/web_answer.h"

namespace wurlo::web {

// Every ";"-separated part as a condition; nullopt when a part is none (the
// text is then searched as it is), as the window's search box decides.
[[nodiscard]] std::optional<std::vector<index::ValueCondition>> valueConditions(const std::string& text);

// One parameter's value: nullopt when absent; fails when it is longer than
// the limit or comes twice.
[[nodiscard]] Result<std::optional<std::string>> singleParameter(const QueryParameters& parameters,
                                                                 const std::string& name);

[[nodiscard]] bool isTableQuestion(const std::string& question);

// What a question may take beyond its parameters, and give beyond its rows.
struct TableQuestionExtras {
    const rules::RuleSet* rules = nullptr;    // for "check"; none: no rules were given
    std::optional<bom::MassTotal> massTotal;  // a bill's total mass
};

// The answer's rows, at most kMaxAnswerRows of them.
[[nodiscard]] Result<ResultTable> askTable(index::VaultIndex& index, const std::string& question,
                                           const QueryParameters& parameters, TableQuestionExtras& extras);

// The search's rows as the search page lists them: "Datei" becomes "Name"
// (the model), "Art", "Ordner" (below the index's folder) and "Version".
[[nodiscard]] ResultTable searchView(const ResultTable& table, const std::string& root);

}  // namespace wurlo::web
