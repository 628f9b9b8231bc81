#include "app/controls.h"

#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace wurlo::app {

PictureButton::PictureButton(const QIcon& icon, const QString& caption, QWidget* parent)
    : QPushButton(parent) {
    setIcon(icon);
    setIconSize(QSize(16, 16));
    setText(caption);
}

void PictureButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The bevel of an ordinary push button; picture and caption are placed
    // here, because the style's own layout needs more room than the button has.
    option.text.clear();
    option.icon = QIcon();
    p.drawControl(QStyle::CE_PushButtonBevel, option);

    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    // Rendered for the screen's pixel ratio, so the picture stays sharp on a scaled display while
    // the layout below counts in logical pixels.
    const QPixmap picture = icon().pixmap(iconSize(), devicePixelRatio(), mode);
    const int lineHeight = text().isEmpty() ? 0 : fontMetrics().height();
    const int shift = isDown() ? 1 : 0;
    // Centres picture and caption as one block. In a button 33 high with a 16 pixel picture and a
    // 13 pixel line, top is (33 - 16 - 13) / 2 = 2 and the caption starts at 18; while pressed,
    // both move one pixel right and down. Without a caption the line height is 0 and the picture
    // alone is centred.
    const int top = (height() - iconSize().height() - lineHeight) / 2 + shift;
    p.drawPixmap((width() - iconSize().width()) / 2 + shift, top, picture);
    if (lineHeight > 0) {
        const QRect line(shift, top + iconSize().height(), width(), lineHeight);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(line, Qt::AlignHCenter | Qt::AlignTop, text());
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(3, 3, -3, -3);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

PictureBox::PictureBox(QWidget* parent) : QLabel(parent) {}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Qt sends the release to the widget that got the press, even if the pointer has left it, so
    // the position is checked: dragging off the picture cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void PictureBox::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (focusPolicy() != Qt::NoFocus &&
        (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        emit clicked();
        // Returning without the base class leaves the event accepted, so the key does not travel
        // on to the parent.
        return;
    }
    QLabel::keyPressEvent(event);
}

void PictureBox::paintEvent(QPaintEvent* event) {
    // The label paints first, so that the focus frame lies on top of the picture.
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QStylePainter p(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(1, 1, -1, -1);
    p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}

ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent) {}

namespace {

// The smallest size a kept head is drawn at; below it the text is not
// read comfortably any more.
constexpr int kSmallestHeadPixels = 8;

}  // namespace

ElidingLabel::Shown ElidingLabel::shown() const {
    const int room = std::max(contentsRect().width() - 2 * margin(), 0);
    const QString whole = text();
    const qsizetype cut = m_headKept ? whole.indexOf(QStringLiteral(": ")) : -1;
    if (cut < 0) return {fontMetrics().elidedText(whole, Qt::ElideMiddle, room), font()};

    const QString head = whole.left(cut + 2);
    const QString rest = whole.mid(cut + 2);
    QFont smaller = font();
    const int from = smaller.pixelSize() > 0 ? smaller.pixelSize() : QFontInfo(smaller).pixelSize();
    // Smaller first, so that the whole text is seen where that is enough.
    for (int size = from; size >= kSmallestHeadPixels; --size) {
        smaller.setPixelSize(size);
        if (QFontMetrics(smaller).horizontalAdvance(whole) <= room) return {whole, smaller};
    }
    // Then the largest size at which the head leaves a third of the room to
    // the rest, which keeps its end: a path's file name.
    for (int size = from; size >= kSmallestHeadPixels; --size) {
        smaller.setPixelSize(size);
        const QFontMetrics metrics(smaller);
        const int left = room - metrics.horizontalAdvance(head);
        if (3 * left >= room || size == kSmallestHeadPixels)
            return {head + metrics.elidedText(rest, Qt::ElideLeft, std::max(left, 0)), smaller};
    }
    return {whole, font()};
}

QString ElidingLabel::shownText() const {
    return shown().text;
}

QFont ElidingLabel::shownFont() const {
    return shown().font;
}

void ElidingLabel::paintEvent(QPaintEvent* event) {
    const Shown drawn = shown();
    if (drawn.text == text() && drawn.font == font()) {
        QLabel::paintEvent(event);
        return;
    }
    // The frame as QLabel draws it, then the shortened text in its place.
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setFont(drawn.font);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    p.drawText(room, static_cast<int>(alignment()), drawn.text);
}

// Uses the width and font at the time of the call, so the label needs its geometry first. An empty
// tooltip removes an earlier one.
void ElidingLabel::updateToolTip() {
    setToolTip(shownText() == text() ? QString() : text());
}

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : PictureBox(parent) {
    setText(text);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette blue = palette();
    // WindowText is the role a QLabel draws its text in by default.
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(blue);
    setCursor(Qt::PointingHandCursor);
}

// A QRect made from two corner points includes both: from (5, 10) to (5, 2) it starts at (5, 2), 1
// wide and 9 high.
LineControl::LineControl(QPoint from, QPoint to, QWidget* parent) : QWidget(parent) {
    // Both end points are part of the line, whichever way it was given.
    setGeometry(QRect(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                      QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y()))));
    // Clicks on the line reach whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The whole rectangle is filled, so a slanted line would come out as a solid block.
    p.fillRect(rect(), palette().color(QPalette::WindowText));
}

}  // namespace wurlo::app
