#pragma once

// The record's texts are UTF-8 (on Linux paths are the native bytes, which
// are UTF-8 there as well); Qt works in QString. Every conversion between the
// two goes through these functions.

#include <QString>

#include <string>

namespace wurlo::app {

[[nodiscard]] QString toQt(const std::string& text);
[[nodiscard]] std::string fromQt(const QString& text);

}  // namespace wurlo::app
