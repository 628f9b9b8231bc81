#include "app/settings/qt_settings_store.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <iostream>

#include "text/utf8.h"

namespace wurlo {

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toUtf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Organisation and application are both the application name, so that its
// file stands in a folder of its own.
std::unique_ptr<QSettings> openStore(const std::string& app) {
    const QString name = fromUtf8(app);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, name, name);
}

// The file of app's settings, without reading it: a QSettings reads its
// file when it is made, so the name is taken from one made for an
// application that has no file, in the same folder tree.
QString settingsFileOf(const std::string& app) {
    const QString probe = QStringLiteral("wurlo-settings-probe");
    const QSettings empty(QSettings::IniFormat, QSettings::UserScope, probe, probe);
    const QDir root = QFileInfo(QFileInfo(empty.fileName()).absolutePath()).dir();
    return root.filePath(fromUtf8(app) + '/' + fromUtf8(app) + QStringLiteral(".ini"));
}

QString keyPath(const std::string& section, const std::string& key) {
    return fromUtf8(section) + '/' + fromUtf8(key);
}

}  // namespace

QtSettingsStore::QtSettingsStore() = default;

QtSettingsStore::~QtSettingsStore() {
    bool unasked = false;
    for (const auto& entry : m_files)
        unasked = unasked || (entry.second.unsaved > 0 && !entry.second.flushAsked);
    // Held writes are tried once more either way; only a failure of writes
    // that no flush was asked for is news, the others were in writeStatus().
    m_writeStatus = Status();
    flush();
    if (unasked && !m_writeStatus)
        std::cerr << "wurlo: the settings could not be saved: " << m_writeStatus.error().message() << '\n';
}

QtSettingsStore::OpenFile& QtSettingsStore::open(const std::string& app) const {
    OpenFile& entry = m_files[app];
    if (!entry.settings) {
        const QString file = settingsFileOf(app);
        const QFileInfo info(file);
        if (info.exists() && info.size() > static_cast<qint64>(kMaxSettingsFileBytes)) {
            const QString aside = file + QStringLiteral(".too-large");
            QFile::remove(aside);
            const bool moved = QFile::rename(file, aside);
            m_readStatus =
                Error(ErrorKind::Refused,
                      "the settings file \"" + toUtf8(file) + "\" is larger than " +
                          std::to_string(kMaxSettingsFileBytes >> 20) + " MiB; " +
                          (moved ? "it was put aside as \"" + toUtf8(aside) + "\" and the defaults are used"
                                 : std::string("it could not be put aside and is not used")));
            if (!moved) {
                // Not read and never written over: the store keeps its keys in
                // memory only.
                entry.settings = std::make_unique<QSettings>(QString(), QSettings::IniFormat);
                return entry;
            }
        }
        entry.settings = openStore(app);
    }
    return entry;
}

std::string QtSettingsStore::fileName(const std::string& app) {
    return toUtf8(openStore(app)->fileName());
}

std::string QtSettingsStore::ReadSetting(const std::string& app, const std::string& section,
                                         const std::string& key, const std::string& defaultValue) const {
    const QVariant value = open(app).settings->value(keyPath(section, key));
    if (!value.isValid()) return defaultValue;
    std::string text = textOf(value);
    if (text.size() > kMaxSettingBytes) {
        m_readStatus = Error(ErrorKind::Refused, refusedSettingText(key, text.size()));
        return defaultValue;
    }
    return text;
}

std::string QtSettingsStore::textOf(const QVariant& value) {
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
    OpenFile& entry = open(app);
    if (isValidUtf8(value))
        entry.settings->setValue(keyPath(section, key), fromUtf8(value));
    else
        entry.settings->setValue(keyPath(section, key),
                                 QByteArray(value.data(), static_cast<qsizetype>(value.size())));
    if (entry.unsaved++ == 0) entry.firstUnsavedKey = key;
    entry.flushAsked = false;
}

void QtSettingsStore::flush() {
    for (auto& [app, entry] : m_files) {
        if (entry.unsaved == 0) continue;
        // A QSettings keeps its first error for good, so after a refused
        // write or a damaged file its status says nothing about this sync.
        // A second QSettings on the same file shares the held writes but not
        // the old error; opening it is already an attempt to write them.
        if (entry.settings->status() != QSettings::NoError) {
            auto fresh = openStore(app);
            if (fresh->fileName() == entry.settings->fileName()) entry.settings = std::move(fresh);
        }
        entry.settings->sync();
        entry.flushAsked = true;
        // A damaged file keeps reporting its format error after the sync has
        // written it anew; only a refused write is a failed save. The writes
        // that were refused stay held for the next flush.
        if (entry.settings->status() == QSettings::AccessError) {
            const std::string others =
                entry.unsaved > 1 ? " (and " + std::to_string(entry.unsaved - 1) + " others)" : "";
            m_writeStatus = Error(ErrorKind::NoPermission,
                                  "cannot write setting \"" + entry.firstUnsavedKey + "\"" + others +
                                      " to \"" + toUtf8(entry.settings->fileName()) + "\": access denied");
        } else {
            entry.unsaved = 0;
            entry.firstUnsavedKey.clear();
        }
    }
}

}  // namespace wurlo
