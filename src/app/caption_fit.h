#pragma once

// The layout gives every control a fixed size in twips, made for a narrow
// dialog font. The windows use the desktop's font family, a little narrowed,
// at that size, and a caption that is still too wide for its control gets a
// smaller font, so that no caption is cut off whatever font the desktop has.

#include <QFont>

class QPlainTextEdit;
class QWidget;

namespace wurlo::app {

// The font of the windows: the base font's family, 11 pixels high, narrowed.
[[nodiscard]] QFont layoutFont(QFont base);

// Shrinks the font of every captioned control below root (labels with text,
// buttons, frame titles, combo boxes) until its caption fits.
void fitCaptions(QWidget* root);

// Shrinks the font of a text box until its longest line fits without
// wrapping beside the vertical scroll bar.
void fitLines(QPlainTextEdit* text);

}  // namespace wurlo::app
