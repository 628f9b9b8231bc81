#pragma once

// The per-user key/value store that keeps the user's choices between runs.
// Every value is a text addressed by application, section and key; the
// program keeps all of its keys under application "Wurlo", section
// "Optionen". The window uses a QSettings-backed store, tests and the
// command-line tool the in-memory one.
//
// A store may hold writes back and put them into its file together: a
// caller that writes a group of keys (the shutdown save, the output folder
// panel) calls flush() once after the last of them, so that a file-backed
// store rewrites its file once per group instead of once per key. Reads
// always see the store's own writes, flushed or not, and a write that is
// never flushed still reaches the file when the store is destroyed.

#include <cstddef>
#include <string>

#include "base/error.h"

namespace wurlo {

inline constexpr const char* kSettingsApp = "Wurlo";
inline constexpr const char* kSettingsSection = "Optionen";

// The longest value a store gives back: a longer one (a name of megabytes
// put into the file by hand or by a fault) is refused, the read yields its
// default and readStatus() says which key it was. Paths and names of any
// real use are far shorter.
inline constexpr std::size_t kMaxSettingBytes = std::size_t{64} << 10;
// The largest settings file a file-backed store reads. A larger one is put
// aside under its name with ".too-large" appended, and the store starts
// empty, so that a damaged file can neither stall the start nor take the
// memory; readStatus() says so.
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{4} << 20;

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The stored text, or defaultValue when the key is absent. A key that is
    // present with an empty text yields the empty text.
    [[nodiscard]] virtual std::string ReadSetting(const std::string& app, const std::string& section,
                                                  const std::string& key,
                                                  const std::string& defaultValue) const = 0;

    // Creates the key or replaces its value. A write that cannot reach the
    // store (an unwritable settings folder) never throws: it is remembered
    // in writeStatus(), at the latest when the next flush() returns, and the
    // program goes on.
    virtual void WriteSetting(const std::string& app, const std::string& section, const std::string& key,
                              const std::string& value) = 0;

    // Puts every write held back so far into the store's file. A store that
    // writes through at once (the in-memory one) has nothing to do. Writes
    // that fail stay held and are tried again by the next flush.
    virtual void flush() {}

    // Success while every write so far has reached the store; otherwise the
    // Error of the failed write (its message in English says which key and
    // why), kept until clearWriteError(), so that the front end can report
    // it after shutdown.
    [[nodiscard]] virtual Status writeStatus() const = 0;
    virtual void clearWriteError() = 0;

    // Success while every read gave what was stored; otherwise an Error of
    // kind Refused whose English message says what was refused (a value
    // over kMaxSettingBytes, a file over kMaxSettingsFileBytes), kept until
    // clearReadError().
    [[nodiscard]] virtual Status readStatus() const = 0;
    virtual void clearReadError() = 0;
};

// "setting \"KEY\" of N bytes is longer than 65536 and was not read".
[[nodiscard]] inline std::string refusedSettingText(const std::string& key, std::size_t bytes) {
    return "setting \"" + key + "\" of " + std::to_string(bytes) + " bytes is longer than " +
           std::to_string(kMaxSettingBytes) + " and was not read";
}

// Reads and writes under the program's own application and section through
// a store that may be absent: without a store every read yields its default
// and writes go nowhere.
[[nodiscard]] inline std::string readOption(const SettingsStore* store, const std::string& key,
                                            const std::string& defaultValue) {
    return store ? store->ReadSetting(kSettingsApp, kSettingsSection, key, defaultValue) : defaultValue;
}

inline void writeOption(SettingsStore* store, const std::string& key, const std::string& value) {
    if (store) store->WriteSetting(kSettingsApp, kSettingsSection, key, value);
}

// Ends a group of writeOption calls; see SettingsStore::flush.
inline void flushOptions(SettingsStore* store) {
    if (store) store->flush();
}

}  // namespace wurlo
