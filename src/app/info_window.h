#pragma once

// The info window: what the program does, a picture, a web link, an e-mail
// link and an exit button. It is a top-level window of its own (no owner),
// shown modeless; it reads the main window's geometry once, when it opens.

#include <QWidget>
#include <functional>
#include <string>

#include "infowindow/window_geometry.h"

class QLabel;
class QPlainTextEdit;

namespace wurlo::app {

class LinkLabel;
class PictureBox;
class PictureButton;

class InfoWindow : public QWidget {
    Q_OBJECT
public:
    using OpenLink = std::function<void(const std::string& link)>;

    explicit InfoWindow(OpenLink openLink, QWidget* parent = nullptr);

    // Places the window beside the main window (or in the screen's corner on
    // a small screen) and lets it grow from no width to its full width.
    // Between the steps only this window repaints; nothing else runs.
    // mainWindow's position is relative to its screen, whose top left corner
    // lies at screenOrigin on the desktop.
    void placeAndSlideIn(const WindowGeometry& mainWindow, QPoint screenOrigin = {});

    // The widths read back during the last slide-in, in twips.
    [[nodiscard]] const std::vector<double>& slideInWidths() const { return m_slideInWidths; }

private:
    OpenLink m_openLink;
    std::vector<double> m_slideInWidths;
};

}  // namespace wurlo::app
