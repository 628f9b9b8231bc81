#pragma once

// Small previews of model files for the rows of the table window, read
// when a row is first painted and kept: a table of 23,000 rows reads only
// the files of the rows in view.

#include <QCache>
#include <QPixmap>
#include <QString>
#include <string>

namespace wurlo::app {

// The preview of a model file scaled to fit `size` pixels; a null pixmap for
// a file without one, that cannot be read or is too large to be read for a
// look (64 MiB).
[[nodiscard]] QPixmap readModelPreview(const std::string& file, int size);

class RowPreviews {
public:
    // The edge of a row's preview, in pixels.
    static constexpr int kSize = 24;

    // The preview of the model file, scaled to kSize; a null pixmap for a
    // file without one or that cannot be read.
    [[nodiscard]] QPixmap previewOf(const std::string& file);

private:
    QCache<QString, QPixmap> m_cache{4096};
};

}  // namespace wurlo::app
