#pragma once

// The settings store of the programs, on QSettings in INI form, per user:
// application "Wurlo" lands in <user config folder>/Wurlo/Wurlo.ini (on
// Linux ~/.config/Wurlo/Wurlo.ini, or below $XDG_CONFIG_HOME), the section
// is the INI group.
//
// Each application's file is opened once, at its first read or write, and
// stays open for the store's lifetime. Writes are held in it until flush(),
// which rewrites the file once for all of them: rewriting it per key made a
// save of n names cost n rewrites of a file of n keys. Reads see the held
// writes. The destructor flushes what is still held; a failure there, when
// no one can ask writeStatus() any more, is said on stderr.
//
// The folder of the file is fixed when the file is opened, so a change of
// QSettings::setPath reaches only applications the store has not opened yet.
//
// Texts are UTF-8. A text that is not valid UTF-8 (a Linux path in another
// encoding) is kept as raw bytes, so that it comes back unchanged.

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "mainwindow/settings_store.h"

class QSettings;
class QVariant;

namespace wurlo {

class QtSettingsStore : public SettingsStore {
public:
    QtSettingsStore();
    ~QtSettingsStore() override;
    QtSettingsStore(const QtSettingsStore&) = delete;
    QtSettingsStore& operator=(const QtSettingsStore&) = delete;

    [[nodiscard]] std::string ReadSetting(const std::string& app, const std::string& section,
                                          const std::string& key,
                                          const std::string& defaultValue) const override;
    void WriteSetting(const std::string& app, const std::string& section, const std::string& key,
                      const std::string& value) override;
    void flush() override;
    [[nodiscard]] Status writeStatus() const override { return m_writeStatus; }
    void clearWriteError() override { m_writeStatus = Status(); }
    [[nodiscard]] Status readStatus() const override { return m_readStatus; }
    void clearReadError() override { m_readStatus = Status(); }

    // The INI file that holds the keys of app.
    [[nodiscard]] static std::string fileName(const std::string& app);

private:
    struct OpenFile {
        std::unique_ptr<QSettings> settings;
        // Writes not yet in the file, and the first of them, to name it when
        // the file cannot be written.
        std::size_t unsaved = 0;
        std::string firstUnsavedKey;
        // A flush was asked for after the last write, so a failure of these
        // writes has been put in writeStatus() already.
        bool flushAsked = true;
    };

    [[nodiscard]] OpenFile& open(const std::string& app) const;
    [[nodiscard]] static std::string textOf(const QVariant& value);

    // Opened lazily from const reads too; mutable for that.
    mutable std::map<std::string, OpenFile> m_files;
    Status m_writeStatus;
    mutable Status m_readStatus;
};

}  // namespace wurlo
