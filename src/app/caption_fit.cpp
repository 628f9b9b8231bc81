#include "app/caption_fit.h"

#include <QAbstractButton>
#include <QComboBox>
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

void shrinkUntilFits(QWidget* widget, const QString& text, int available) {
    if (text.isEmpty() || available <= 0) return;
    QFont font = widget->font();
    if (widestLine(font, text) <= available) return;
    int size = font.pixelSize() > 0 ? font.pixelSize() : LayoutPixelSize;
    while (size > SmallestPixelSize) {
        font.setPixelSize(--size);
        if (widestLine(font, text) <= available) break;
    }
    widget->setFont(font);
}

// The room the style leaves for a caption inside a control of this kind.
int captionRoom(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->contentsRect().width() - 2 * label->margin();
    if (qobject_cast<PictureButton*>(widget)) return widget->width() - 2;
    if (qobject_cast<QAbstractButton*>(widget)) return widget->width() - 6;
    if (qobject_cast<QGroupBox*>(widget)) return widget->width() - 16;
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.rect = combo->rect();
        // The edit field, less the text box's own inner margins.
        return combo->style()
                   ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                   .width() -
               6;
    }
    return 0;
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
    base.setPixelSize(LayoutPixelSize);
    base.setStretch(QFont::SemiCondensed);
    return base;
}

void fitCaptions(QWidget* root) {
    for (QWidget* widget : root->findChildren<QWidget*>())
        shrinkUntilFits(widget, captionOf(widget), captionRoom(widget));
}

void fitLines(QPlainTextEdit* text) {
    const int room = text->width() - 2 * text->frameWidth() -
                     text->style()->pixelMetric(QStyle::PM_ScrollBarExtent) -
                     2 * static_cast<int>(text->document()->documentMargin()) - 2;
    shrinkUntilFits(text, text->toPlainText(), room);
}

}  // namespace wurlo::app
