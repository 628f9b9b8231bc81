#include "app/row_previews.h"

#include <QImage>
#include <cstdint>

#include "app/text_conv.h"
#include "text/path_text.h"
#include "typed/thumbnail.h"

namespace wurlo::app {

// A preview is not worth reading a file of more than this while painting.
constexpr std::uintmax_t kLargestFileRead = std::uintmax_t{64} << 20;

QPixmap readModelPreview(const std::string& file, int size) {
    const std::string jpeg = typed::readPreviewOfFile(toFsPath(file), kLargestFileRead);
    if (jpeg.empty()) return {};
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(jpeg.data()), static_cast<int>(jpeg.size()),
                            "JPEG"))
        return {};
    return QPixmap::fromImage(image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QPixmap RowPreviews::previewOf(const std::string& file) {
    if (file.empty()) return {};
    const QString key = toQt(file);
    if (const QPixmap* kept = m_cache.object(key)) return *kept;
    auto* preview = new QPixmap(readModelPreview(file, kSize));
    const QPixmap out = *preview;
    m_cache.insert(key, preview);
    return out;
}

}  // namespace wurlo::app
