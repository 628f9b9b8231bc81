#pragma once

// The settings store of the programs, on QSettings in INI form, per user:
// application "Wurlo" lands in <user config folder>/Wurlo/Wurlo.ini (on
// Linux ~/.config/Wurlo/Wurlo.ini, or below $XDG_CONFIG_HOME), the section
// is the INI group. Every write is flushed at once, so that a failure is
// seen where it happens and a crash later loses nothing.
//
// Texts are UTF-8. A text that is not valid UTF-8 (a Linux path in another
// encoding) is kept as raw bytes, so that it comes back unchanged.

#include <string>

#include "mainwindow/settings_store.h"

namespace wurlo {

class QtSettingsStore : public SettingsStore {
public:
    [[nodiscard]] std::string ReadSetting(const std::string& app, const std::string& section,
                                          const std::string& key,
                                          const std::string& defaultValue) const override;
    void WriteSetting(const std::string& app, const std::string& section, const std::string& key,
                      const std::string& value) override;
    [[nodiscard]] std::string writeError() const override { return m_writeError; }
    void clearWriteError() override { m_writeError.clear(); }

    // The INI file that holds the keys of app.
    [[nodiscard]] static std::string fileName(const std::string& app);

private:
    std::string m_writeError;
};

}  // namespace wurlo
