#pragma once

// One extraction run with the value source chosen: the byte cut
// (extractParameters) for ValueSource::Text, the model's parameter table for
// ValueSource::Table. With Table, a file that could not be read goes the
// byte cut's way (its status line says why), and a file read without a
// readable table, or too large to hold whole (above 160 MiB) for the typed
// reader, falls back to the byte cut and says so in the status line
// (kStatusTableFallback; ExtractionResult::tableFallback); an assembly's
// components then still come from the typed reader wherever it found them.
// Like extractParameters it touches no shared state.

#include "engine/extraction.h"
#include "engine/value_source.h"

namespace wurlo {

[[nodiscard]] ExtractionResult extractValues(const ExtractionInput& input, ValueSource source,
                                             const ExtractionProgress& progress = {});

}  // namespace wurlo
