#pragma once

// The questions an index answers, each as a ResultTable, so that the
// command line, the workbook writer and the window's results table show
// the same rows. Rows come in a fixed order (by file path, then position),
// so the same index always gives the same table.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "index/value_condition.h"
#include "index/vault_index.h"
#include "table/result_table.h"

namespace wurlo::index {

// Models that meet every condition: "Datei", the columns' values,
// "Bauteile" (the number of components of an assembly, empty for a part).
// Without columns, the names of the matching files' parameters in order of
// first appearance, then the facts the conditions name. A column may name
// a fact ("model.mass"). A question of one condition that walks thousands of
// index entries is asked on several threads, each with its own connection,
// all reading the same commit; `mostThreads` bounds them (0: the cores, up
// to 8; 1: asked on `index`'s connection alone).
[[nodiscard]] Result<ResultTable> queryByValues(VaultIndex& index,
                                                const std::vector<ValueCondition>& conditions,
                                                const std::vector<std::string>& columns, int mostThreads = 0);

// Full-text search over every value: "Datei", "Parameter", "Wert". Each
// word of the text must begin a word of the value (in any case, accents
// aside).
[[nodiscard]] Result<ResultTable> searchValues(VaultIndex& index, const std::string& text);

// Every assembly that holds the model, and those that hold them, on up to
// the top: "Ebene" (1 = holds the model itself), "Baugruppe" (its file),
// "Bauteil" (the component it holds), "Menge".
[[nodiscard]] Result<ResultTable> whereUsed(VaultIndex& index, const std::string& model);

// Files added, changed (one row per parameter whose value changed, old and
// new) and removed in the last scan, or in every scan since `sinceNs`:
// "Zeit" (the scan's start, UTC), "Änderung", "Datei", "Parameter", "Alt", "Neu".
// The last scan's rows come by file, those since a moment by time and file.
[[nodiscard]] Result<ResultTable> changes(VaultIndex& index, std::optional<int64_t> sinceNs);

// A moment as nanoseconds since 1970 from "YYYY-MM-DD", "YYYY-MM-DDTHH:MM",
// "YYYY-MM-DDTHH:MM:SS" (a space may stand for the T) in local time, or
// with a final "Z" in UTC; years 0001 to 9999, every field in its range and
// the day one of its month, anything else nullopt. A moment beyond what the
// stored nanoseconds can hold (after 2262-04-11T23:47:16Z, before
// 1677-09-21) is held at that end, so it compares as later (earlier) than
// every scan and never wraps.
[[nodiscard]] std::optional<int64_t> parseMoment(const std::string& text);

// A moment the index stores (nanoseconds since 1970) as YYYY-MM-DDTHH:MM:SSZ.
[[nodiscard]] std::string utcText(int64_t ns);

}  // namespace wurlo::index
