#pragma once

// Which report names of a batch run must be written one after the other:
// names that a folder may take for one file. The run's writers keep list
// order among the files of one key (finder/extraction_pool.h), so the file
// processed last of a shared name still decides what the report holds while
// other names are written beside it.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace wurlo {

// The writer, from 0 to writers - 1, for the report of baseName. Names that
// any folder may take for one file get the same writer: a folder may ignore
// case (where "s" and the long s, or "k" and the Kelvin sign, are one letter
// too) or the way an umlaut is composed, so every run of letters, ASCII or
// not, counts as one mark, and only the digits, the punctuation and where
// the runs of letters stand tell names apart. "Welle_12" and "wELLE_12",
// "mutter_ä" and "MUTTER_Ä" are written by one writer in list order.
[[nodiscard]] std::size_t reportWriterOf(std::string_view baseName, std::size_t writers);

// The same choice as a number of its own: names that any folder may take for
// one file have one key; different keys are different files on every folder
// (names with one key may still be different files: names of letters alone,
// "welle" and "mutter", share one).
[[nodiscard]] uint64_t reportNameKey(std::string_view baseName);

}  // namespace wurlo
