#include "app/settings/qt_settings_store.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace wurlo {

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toUtf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool isValidUtf8(const std::string& text) {
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// Organisation and application are both the application name, so that its
// file stands in a folder of its own.
std::unique_ptr<QSettings> openStore(const std::string& app) {
    const QString name = fromUtf8(app);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, name, name);
}

QString keyPath(const std::string& section, const std::string& key) {
    return fromUtf8(section) + '/' + fromUtf8(key);
}

}  // namespace

std::string QtSettingsStore::fileName(const std::string& app) {
    return toUtf8(openStore(app)->fileName());
}

std::string QtSettingsStore::ReadSetting(const std::string& app, const std::string& section,
                                         const std::string& key, const std::string& defaultValue) const {
    const auto settings = openStore(app);
    const QVariant value = settings->value(keyPath(section, key));
    if (!value.isValid()) return defaultValue;
    // Raw bytes stand for themselves. An INI file edited by hand may hold a
    // value with unquoted commas, which reads as a list; it is given back as
    // the text that was written.
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    if (value.typeId() == QMetaType::QStringList) return toUtf8(value.toStringList().join(','));
    return toUtf8(value.toString());
}

void QtSettingsStore::WriteSetting(const std::string& app, const std::string& section, const std::string& key,
                                   const std::string& value) {
    const auto settings = openStore(app);
    if (isValidUtf8(value))
        settings->setValue(keyPath(section, key), fromUtf8(value));
    else
        settings->setValue(keyPath(section, key),
                           QByteArray(value.data(), static_cast<qsizetype>(value.size())));
    settings->sync();
    // A damaged file keeps reporting its format error after the sync has
    // written it anew; only a refused write is a failed save.
    if (settings->status() == QSettings::AccessError) {
        m_writeError = "cannot write setting \"" + key + "\" to \"" + toUtf8(settings->fileName()) +
                       "\": access denied";
    }
}

}  // namespace wurlo
