#include "app/text_conv.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <QDir>
#endif

#include "text/cp1252.h"
#include "text/path_text.h"
#include "text/utf8.h"

namespace wurlo::app {

QString toQt(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string fromQt(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString toQtDisplay(const std::string& text) {
    if (isValidUtf8(text)) return toQt(text);
    // Sequence by sequence, so that a path whose upper folders are UTF-8 and
    // whose last name is Windows-1252 reads right in both parts.
    const std::string_view bytes(text);
    std::string shown;
    shown.reserve(text.size() + text.size() / 2);
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = validUtf8SequenceAt(bytes, i);
        if (length > 0) {
            shown += bytes.substr(i, length);
            i += length;
        } else {
            shown += cp1252ToUtf8(bytes.substr(i, 1));
            ++i;
        }
    }
    return toQt(shown);
}

QByteArray toBytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string fromBytes(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string absolutePath(const std::string& path) {
#ifdef _WIN32
    return fromQt(QDir::current().absoluteFilePath(toQt(path)));
#else
    if (!path.empty() && path.front() == '/') return path;
    std::error_code error;
    // Qt would hand the current folder over as text, which loses a name
    // that is not UTF-8; the standard library gives its bytes.
    std::string folder = fromFsPath(std::filesystem::current_path(error));
    if (error || folder.empty()) return path;
    if (path.empty()) return folder;
    if (folder.back() != '/') folder += '/';
    return folder + path;
#endif
}

}  // namespace wurlo::app
