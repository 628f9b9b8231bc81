#pragma once

// Fakes for driving Form1 without a window: a host that records what the
// core asked of it, and a store that records the order of its writes.

#include <string>
#include <vector>

#include "engine/form_host.h"
#include "mainwindow/memory_settings_store.h"

namespace wurlo::test {

class RecordingHost : public FormHost {
public:
    void OpenWithShell(const std::string& pathOrUrl) override { opened.push_back(pathOrUrl); }
    void CloseInfoWindow() override { ++infoWindowCloses; }

    std::vector<std::string> opened;
    int infoWindowCloses = 0;
};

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
