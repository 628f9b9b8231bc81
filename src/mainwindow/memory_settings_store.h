#pragma once

// A settings store that lives in memory only, for tests and for the
// command-line tool, which keeps nothing between runs. It can be told to
// refuse writes, so that callers' handling of a failed write can be tried.

#include <map>
#include <string>
#include <tuple>

#include "mainwindow/settings_store.h"

namespace wurlo {

class MemorySettingsStore : public SettingsStore {
public:
    [[nodiscard]] std::string ReadSetting(const std::string& app, const std::string& section,
                                          const std::string& key,
                                          const std::string& defaultValue) const override;
    void WriteSetting(const std::string& app, const std::string& section, const std::string& key,
                      const std::string& value) override;
    [[nodiscard]] Status writeStatus() const override { return m_writeStatus; }
    void clearWriteError() override { m_writeStatus = Status(); }
    [[nodiscard]] Status readStatus() const override { return m_readStatus; }
    void clearReadError() override { m_readStatus = Status(); }

    // While false, every write is refused and leaves the stored values alone.
    void setWritable(bool writable) { m_writable = writable; }

    // Number of keys held, over all applications and sections.
    [[nodiscard]] std::size_t size() const { return m_values.size(); }

private:
    using Address = std::tuple<std::string, std::string, std::string>;
    std::map<Address, std::string> m_values;
    Status m_writeStatus;
    mutable Status m_readStatus;
    bool m_writable = true;
};

}  // namespace wurlo
