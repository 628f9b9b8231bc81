#include "app/file_preview_tip.h"

#include <QBuffer>
#include <QByteArray>
#include <QPixmap>

#include "app/row_previews.h"
#include "typed/model_facts_text.h"

namespace wurlo::app {

QString previewToolTip(const std::string& file) {
    const QPixmap picture = readModelPreview(file, kToolTipPreviewSize);
    if (picture.isNull()) return QString::fromUtf8(typed::kNoPreviewText);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QStringLiteral("<img src=\"data:image/png;base64,") + QString::fromLatin1(png.toBase64()) +
           QStringLiteral("\">");
}

}  // namespace wurlo::app
