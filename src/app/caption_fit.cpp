/*
 * Chooses the windows' font size in pixels and lowers it, widget by widget, where a text would not
 * fit. For each widget fitCaptions takes the text from captionOf and the space from captionRoom,
 * and shrinkUntilFits tries smaller sizes against that space. fitLines sends a text box through
 * the same search. Nothing enlarges a font again, and the space is read from the current geometry,
 * so the widgets need their size, font and text before either call.
 */
#include "app/caption_fit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <algorithm>

#include "app/controls.h"

namespace wurlo::app {

namespace {

constexpr int LayoutPixelSize = 11;
constexpr int SmallestPixelSize = 7;

int widestLine(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

bool fits(const QFont& font, const QString& text, QSize room) {
    // Only line feeds are counted: "a\nb" has one and needs two line heights.
    const int lines = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
    return widestLine(font, text) <= room.width() &&
           (room.height() <= 0 || QFontMetrics(font).height() * lines <= room.height());
}

// Tries one pixel less at a time and sets the font once, at the end. The search stops at 7 pixels,
// and that size is used even if the text is still too wide.
void shrinkUntilFits(QWidget* widget, const QString& text, QSize room) {
    if (text.isEmpty() || room.width() <= 0) return;
    QFont font = widget->font();
    if (fits(font, text, room)) return;
    // pixelSize() is -1 for a font given in points; the search then starts from 11 and tries 10
    // first.
    int size = font.pixelSize() > 0 ? font.pixelSize() : LayoutPixelSize;
    while (size > SmallestPixelSize) {
        font.setPixelSize(--size);
        if (fits(font, text, room)) break;
    }
    widget->setFont(font);
}

// The room the style leaves for a caption inside a control of this kind; a
// height of 0 means the height is not checked (a picture button's caption
// and a frame's title have room of their own).
QSize captionRoom(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        const QRect inside = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                            -label->margin(), -label->margin());
        // fits() does not know the lines that wrapping adds, so a wrapping label is checked by its
        // width alone.
        return label->wordWrap() ? QSize(inside.width(), 0) : inside.size();
    }
    // A PictureButton is also a QAbstractButton, so this test has to come first.
    if (qobject_cast<PictureButton*>(widget)) return {widget->width() - 2, 0};
    if (qobject_cast<QAbstractButton*>(widget)) return {widget->width() - 6, widget->height() - 2};
    if (qobject_cast<QGroupBox*>(widget)) return {widget->width() - 16, 0};
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.rect = combo->rect();
        // The edit field, less the text box's own margin of 2 pixels a side.
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        return {field.width() - 4, field.height()};
    }
    // An empty QSize has the width -1, which makes shrinkUntilFits leave the widget alone.
    return {};
}

QString captionOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* frame = qobject_cast<QGroupBox*>(widget)) return frame->title();
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentText();
    return {};
}

}  // namespace

QFont layoutFont(QFont base) {
    // The desktop's size; captions that do not fit at it are made smaller
    // one by one (fitCaptions).
    const int desktopSize = QFontInfo(base).pixelSize();
    // QFontInfo gives pixels even for a font set in points, so shrinkUntilFits later has a pixel
    // size to start from.
    base.setPixelSize(desktopSize > 0 ? desktopSize : LayoutPixelSize);
    base.setStretch(QFont::SemiCondensed);
    return base;
}

void fitCaptions(QWidget* root) {
    for (QWidget* widget : root->findChildren<QWidget*>())
        shrinkUntilFits(widget, captionOf(widget), captionRoom(widget));
}

void fitLines(QPlainTextEdit* text) {
    // What is left beside both frame edges, the scroll bar, both document margins and 2 spare
    // pixels. With a frame of 1, a bar of 16 and a margin of 4, a box 200 wide leaves 200 - 2 - 16
    // - 8 - 2 = 172.
    const int room = text->width() - 2 * text->frameWidth() -
                     text->style()->pixelMetric(QStyle::PM_ScrollBarExtent) -
                     2 * static_cast<int>(text->document()->documentMargin()) - 2;
    shrinkUntilFits(text, text->toPlainText(), QSize(room, 0));
}

}  // namespace wurlo::app
