#include "mainwindow/memory_settings_store.h"

namespace wurlo {

std::string MemorySettingsStore::ReadSetting(const std::string& app, const std::string& section,
                                             const std::string& key, const std::string& defaultValue) const {
    const auto it = m_values.find({app, section, key});
    if (it == m_values.end()) return defaultValue;
    if (it->second.size() > kMaxSettingBytes) {
        m_readStatus = Error(ErrorKind::Refused, refusedSettingText(key, it->second.size()));
        return defaultValue;
    }
    return it->second;
}

void MemorySettingsStore::WriteSetting(const std::string& app, const std::string& section,
                                       const std::string& key, const std::string& value) {
    if (!m_writable) {
        m_writeStatus =
            Error(ErrorKind::NoPermission, "cannot write setting \"" + key + "\": the store is read-only");
        return;
    }
    m_values[{app, section, key}] = value;
}

}  // namespace wurlo
