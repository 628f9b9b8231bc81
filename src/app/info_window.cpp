#include "app/info_window.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QThread>

#include "app/caption_fit.h"
#include "app/controls.h"
#include "app/pictures.h"
#include "app/text_conv.h"
#include "app/twips.h"
#include "app/window_frame.h"
#include "infowindow/info_links.h"
#include "infowindow/info_placement.h"
#include "infowindow/info_text.h"

namespace wurlo::app {

namespace {

template <typename W>
W* place(W* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(twipsRect(left, top, width, height));
    return widget;
}

}  // namespace

InfoWindow::InfoWindow(OpenLink openLink, QWidget* parent)
    : QWidget(parent, Qt::Window), m_openLink(std::move(openLink)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Info"));
    setWindowIcon(appIcon());
    setFont(layoutFont(font()));
    resize(toPixels(4680), toPixels(3195));

    place(new QLabel(toQt(infoHeading()), this), "Label1", 120, 120, 3735, 255);

    auto* text = place(new QPlainTextEdit(this), "Text1", 120, 360, 3135, 2055);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Shown with plain line breaks; the text itself ends each line with CR LF.
    text->setPlainText(toQt(infoText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    auto* picture = place(new PictureBox(this), "Image1", 3240, 360, 1500, 1185);
    picture->setPixmap(infoPicture(QSize(100, 79)));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* mail = place(new LinkLabel(toQt(infoMailAddress()), this), "Label11", 2040, 2640, 1815, 255);
    connect(mail, &LinkLabel::clicked, this, [this] { m_openLink(infoMailLink()); });
    auto* web = place(new LinkLabel(toQt(infoWebAddress()), this), "Label10", 1080, 2880, 2835, 255);
    connect(web, &LinkLabel::clicked, this, [this] { m_openLink(infoWebLink()); });

    auto* exit = place(new PictureButton(exitIcon(), QString(), this), "cmd_exit", 4080, 2640, 495, 495);
    exit->setToolTip(QStringLiteral("Schließen"));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    fitCaptions(this);
    fitLines(text);
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) label->lower();
}

void InfoWindow::placeAndSlideIn(const WindowGeometry& mainWindow, QPoint screenOrigin) {
    const InfoPlacement placement = placeInfoWindow(mainWindow, toTwips(frameGeometry().width()));
    move(QPoint(toPixels(placement.left), toPixels(placement.top)) + screenOrigin);
    const double leftReadBack = toTwips(frameGeometry().x() - screenOrigin.x());
    const double left = leftAfterReadBack(placement, leftReadBack);
    if (left != leftReadBack) move(toPixels(left) + screenOrigin.x(), frameGeometry().y());

    SlideIn slideIn(toTwips(width()));
    m_slideInWidths.clear();
    const QPoint framePosition = frameGeometry().topLeft();
    resize(0, height());
    for (;;) {
        const double readBack = toTwips(width());
        m_slideInWidths.push_back(readBack);
        const auto next = slideIn.next(readBack);
        if (!next) break;
        resize(toPixels(*next), height());
        if (!isVisible()) {
            // Shown at the first step that has a width (a window of no width
            // is not put on the screen), and placed again once the window
            // manager has framed it, so that the frame, not the inside,
            // stands where the placement says.
            show();
            waitUntilFramed(this);
            if (frameGeometry().topLeft() != framePosition) move(framePosition);
        }
        // Painted at once, now that the window is on the screen. No events
        // are let through between the steps: the window manager's answer to
        // an earlier step would set the width back and end the slide-in.
        repaint();
        QThread::msleep(1);
    }
}

}  // namespace wurlo::app
