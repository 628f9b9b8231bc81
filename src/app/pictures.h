#pragma once

// The program's pictures, drawn in code so that they scale with the desktop
// and need no image plug-in. Where the desktop's icon theme has a fitting
// icon (a folder, a diskette) that icon is used instead of the drawn one.

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace wurlo::app {

// 16 x 16 button pictures.
[[nodiscard]] QIcon folderIcon();  // a yellow folder
[[nodiscard]] QIcon diskIcon();    // a diskette
[[nodiscard]] QIcon reportIcon();  // a hand pointing at a document
[[nodiscard]] QIcon exitIcon();    // an arrow entering an open door
[[nodiscard]] QIcon tableIcon();   // a sheet of cells with a header row

// The program's own icon: a model part, its report and a magnifying glass.
[[nodiscard]] QIcon appIcon();

// Pictures of a given size in logical pixels.
[[nodiscard]] QPixmap stopSignPicture(QSize size);  // red octagonal STOP sign
[[nodiscard]] QPixmap bannerPicture(QSize size);    // grey banner, "Parameter" embossed, reading upwards
[[nodiscard]] QPixmap infoPicture(QSize size);      // a model part handing its values to a sheet

}  // namespace wurlo::app
