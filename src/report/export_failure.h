#pragma once

// Why a table could not be exported, as the window says it.

#include <string>

#include "base/error.h"

namespace wurlo {

// The reason in a few German words, after the kind of the error
// ("Ordner nicht gefunden", "keine Schreibberechtigung", ...).
[[nodiscard]] std::string germanErrorReason(const Error& error);

// "Die Tabelle wurde nicht gespeichert (REASON):" and the path on a line
// of its own, so that a long path stays readable in a message box.
[[nodiscard]] std::string tableNotSavedMessage(const std::string& path, const Error& error);

}  // namespace wurlo
