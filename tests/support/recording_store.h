#pragma once

// A settings store that records the order of its writes, for the sequences
// of start-up, shutdown and the output folder panel.

#include <string>
#include <vector>

#include "mainwindow/memory_settings_store.h"

namespace wurlo::test {

class RecordingStore : public MemorySettingsStore {
public:
    void WriteSetting(const std::string& app, const std::string& section, const std::string& key,
                      const std::string& value) override {
        writes.push_back(key);
        MemorySettingsStore::WriteSetting(app, section, key, value);
    }

    // The value under the program's application and section, or "<absent>".
    [[nodiscard]] std::string get(const std::string& key) const {
        return ReadSetting(kSettingsApp, kSettingsSection, key, "<absent>");
    }
    void put(const std::string& key, const std::string& value) {
        MemorySettingsStore::WriteSetting(kSettingsApp, kSettingsSection, key, value);
    }

    std::vector<std::string> writes;  // keys in the order written
};

}  // namespace wurlo::test
