#pragma once

// The tooltip of a model file in the file panel: its preview picture, or
// "keine Vorschau".

#include <QString>
#include <string>

namespace wurlo::app {

// The edge of the tooltip's picture, in pixels.
inline constexpr int kToolTipPreviewSize = 160;

// Rich text with the picture inline (a data URL), or the plain text
// "keine Vorschau".
[[nodiscard]] QString previewToolTip(const std::string& file);

}  // namespace wurlo::app
