// What every settings store promises, run against each of them. The
// QSettings store works in a temporary configuration folder, never in the
// user's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "form/form1.h"
#include "mainwindow/memory_settings_store.h"
#include "tests/support/temp_dir.h"

#ifdef WURLO_HAVE_QT_SETTINGS
#include <QSettings>
#include <QString>

#include "app/settings/qt_settings_store.h"
#endif

namespace wurlo {
namespace {

using test::TempDir;

// Each store kind gives a fresh, empty store, and a second store that sees
// the same data (as the next run of the program would).
struct MemoryStoreKind {
    std::unique_ptr<SettingsStore> make() {
        auto store = std::make_unique<MemorySettingsStore>();
        shared = store.get();
        return store;
    }
    SettingsStore* reopen() { return shared; }
    // Makes the next writes fail, as an unwritable settings folder would.
    void breakStore() { shared->setWritable(false); }

    MemorySettingsStore* shared = nullptr;
};

#ifdef WURLO_HAVE_QT_SETTINGS
struct QtStoreKind {
    QtStoreKind() {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, toQString(config.file("")));
    }
    ~QtStoreKind() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString()); }
    QtStoreKind(const QtStoreKind&) = delete;
    QtStoreKind& operator=(const QtStoreKind&) = delete;

    std::unique_ptr<SettingsStore> make() { return std::make_unique<QtSettingsStore>(); }
    SettingsStore* reopen() {
        second = std::make_unique<QtSettingsStore>();
        return second.get();
    }
    void breakStore() {
        // A file where the settings folder should be: no one can create it.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           toQString(config.file("blocked/config")));
        test::writeBytes(config.path() / "blocked", "not a folder");
    }

    static QString toQString(const std::string& text) {
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }

    TempDir config;
    std::unique_ptr<SettingsStore> second;
};
#endif

template <typename Kind>
class SettingsStoreContract : public ::testing::Test {
protected:
    void SetUp() override { store = kind.make(); }
    [[nodiscard]] std::string read(SettingsStore& s, const std::string& key,
                                   const std::string& def = "<default>") {
        return s.ReadSetting("Wurlo", "Optionen", key, def);
    }
    Kind kind;
    std::unique_ptr<SettingsStore> store;
};

#ifdef WURLO_HAVE_QT_SETTINGS
using StoreKinds = ::testing::Types<MemoryStoreKind, QtStoreKind>;
#else
using StoreKinds = ::testing::Types<MemoryStoreKind>;
#endif
TYPED_TEST_SUITE(SettingsStoreContract, StoreKinds);

TYPED_TEST(SettingsStoreContract, AValueOverTheBoundIsRefusedAndSaid) {
    this->store->WriteSetting("Wurlo", "Optionen", "0", std::string(kMaxSettingBytes, 'n'));
    this->store->WriteSetting("Wurlo", "Optionen", "1", std::string(kMaxSettingBytes + 1, 'n'));
    this->store->flush();
    SettingsStore& next = *this->kind.reopen();
    EXPECT_EQ(this->read(next, "0").size(), kMaxSettingBytes);
    EXPECT_TRUE(next.readStatus().ok());
    EXPECT_EQ(this->read(next, "1"), "<default>");
    ASSERT_FALSE(next.readStatus().ok());
    EXPECT_EQ(next.readStatus().error().kind(), ErrorKind::Refused);
    EXPECT_EQ(next.readStatus().error().message(),
              "setting \"1\" of 65537 bytes is longer than 65536 and was not read");
    next.clearReadError();
    EXPECT_TRUE(next.readStatus().ok());
}

TYPED_TEST(SettingsStoreContract, AbsentKeyYieldsTheDefault) {
    EXPECT_EQ(this->read(*this->store, "Dir1.Path", "C:\\"), "C:\\");
    EXPECT_EQ(this->read(*this->store, "0", ""), "");
}

TYPED_TEST(SettingsStoreContract, ValuesSurviveIntoTheNextRun) {
    // Texts a user's settings really hold: paths with blanks, umlauts,
    // separators of both kinds, list-like commas, the first-run marker.
    const std::pair<std::string, std::string> values[] = {
        {"Drive1.Drive", "/"},      {"Dir1.Path", "/home/anna/Konstruktion Ölpumpe"},
        {"Dir2.Path", "C:\\out\\"}, {"txt_Pfad.Text", "C::"},
        {"lbl_cnt.Caption", "3"},   {"0", "BENENNUNG"},
        {"1", "MATERIAL, ROH"},     {"2", "a=b;c \"quoted\" #hash"},
        {"10", "ÄÖÜäöüß"},
    };
    for (const auto& [key, value] : values) this->store->WriteSetting("Wurlo", "Optionen", key, value);
    EXPECT_TRUE(this->store->writeStatus());

    SettingsStore& next = *this->kind.reopen();
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key);
        EXPECT_EQ(this->read(next, key), value);
    }
}

TYPED_TEST(SettingsStoreContract, EmptyTextIsAValueNotAnAbsence) {
    this->store->WriteSetting("Wurlo", "Optionen", "txt_Pfad.Text", "");
    EXPECT_EQ(this->read(*this->kind.reopen(), "txt_Pfad.Text", "C::"), "");
}

TYPED_TEST(SettingsStoreContract, WriteReplacesAndKeysAreSeparate) {
    this->store->WriteSetting("Wurlo", "Optionen", "0", "ALT");
    this->store->WriteSetting("Wurlo", "Optionen", "0", "NEU");
    this->store->WriteSetting("Wurlo", "Andere", "0", "OTHER SECTION");
    this->store->WriteSetting("Wurlo", "Optionen", "00", "OTHER KEY");
    SettingsStore& next = *this->kind.reopen();
    EXPECT_EQ(this->read(next, "0"), "NEU");
    EXPECT_EQ(this->read(next, "00"), "OTHER KEY");
    EXPECT_EQ(next.ReadSetting("Wurlo", "Andere", "0", ""), "OTHER SECTION");
    EXPECT_EQ(next.ReadSetting("Wurlo", "Optionen", "1", "<default>"), "<default>");
}

TYPED_TEST(SettingsStoreContract, BytesThatAreNotUtf8ComeBackUnchanged) {
    // A Linux folder name written in Latin-1 ("Ölpumpe").
    const std::string folder = "/home/anna/\xD6lpumpe";
    this->store->WriteSetting("Wurlo", "Optionen", "Dir1.Path", folder);
    EXPECT_EQ(this->read(*this->kind.reopen(), "Dir1.Path"), folder);
}

TYPED_TEST(SettingsStoreContract, FailedWriteIsReportedNotThrown) {
    // Reported by the flush that ends the group of writes at the latest.
    this->kind.breakStore();
    EXPECT_NO_THROW(this->store->WriteSetting("Wurlo", "Optionen", "Dir1.Path", "/x"));
    EXPECT_NO_THROW(this->store->flush());
    EXPECT_FALSE(this->store->writeStatus());
    EXPECT_NO_THROW((void)this->read(*this->store, "Dir1.Path"));
    this->store->clearWriteError();
    EXPECT_TRUE(this->store->writeStatus());
}

#ifdef WURLO_HAVE_QT_SETTINGS
TEST(QtSettingsStore, KeepsItsKeysInTheUsersConfigFolder) {
    TempDir config;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QtStoreKind::toQString(config.file("")));
    QtSettingsStore store;
    store.WriteSetting("Wurlo", "Optionen", "Dir2.Path", "/out");
    store.flush();
    const std::filesystem::path file = config.path() / "Wurlo" / "Wurlo.ini";
    EXPECT_EQ(QtSettingsStore::fileName("Wurlo"), file.string());
    const std::string text = test::readBytes(file);
    EXPECT_NE(text.find("[Optionen]"), std::string::npos) << text;
    EXPECT_NE(text.find("Dir2.Path=/out"), std::string::npos) << text;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString());
}

TEST(QtSettingsStore, HandEditedFileWithListsOrGarbageStillReads) {
    TempDir config;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QtStoreKind::toQString(config.file("")));
    std::filesystem::create_directories(config.path() / "Wurlo");
    test::writeBytes(config.path() / "Wurlo" / "Wurlo.ini",
                     "[Optionen]\n0=MATERIAL,ROH\nlbl_cnt.Caption=abc\n\x01\x02 broken line\n1=@Invalid()\n");
    QtSettingsStore store;
    EXPECT_EQ(store.ReadSetting("Wurlo", "Optionen", "0", ""), "MATERIAL,ROH");
    EXPECT_EQ(store.ReadSetting("Wurlo", "Optionen", "lbl_cnt.Caption", ""), "abc");
    EXPECT_NO_THROW((void)store.ReadSetting("Wurlo", "Optionen", "1", "x"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString());
}

// The store's file in a temporary configuration folder, and an independent
// look at what the file itself holds: a QSettings on a copy, so that nothing
// this process still holds in memory for the original can answer.
class QtStoreFile : public ::testing::Test {
protected:
    QtStoreFile() {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QtStoreKind::toQString(config.file("")));
    }
    ~QtStoreFile() override { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString()); }

    [[nodiscard]] std::filesystem::path iniFile() const { return config.path() / "Wurlo" / "Wurlo.ini"; }
    [[nodiscard]] std::unique_ptr<QSettings> fileCopy() {
        const std::filesystem::path copy = config.path() / ("copy" + std::to_string(++copies) + ".ini");
        std::filesystem::copy_file(iniFile(), copy);
        return std::make_unique<QSettings>(QtStoreKind::toQString(copy.string()), QSettings::IniFormat);
    }
    [[nodiscard]] static std::string value(QSettings& file, const std::string& key) {
        return file.value(QtStoreKind::toQString("Optionen/" + key), "<absent>").toString().toStdString();
    }

    TempDir config;
    int copies = 0;
};

// Passes everything on to a QtSettingsStore and checks, before each write,
// whether the INI file is still as it was when the save began.
class WatchedStore : public SettingsStore {
public:
    explicit WatchedStore(std::filesystem::path file) : m_file(std::move(file)), m_before(state()) {}

    [[nodiscard]] std::string ReadSetting(const std::string& app, const std::string& section,
                                          const std::string& key,
                                          const std::string& defaultValue) const override {
        return inner.ReadSetting(app, section, key, defaultValue);
    }
    void WriteSetting(const std::string& app, const std::string& section, const std::string& key,
                      const std::string& value) override {
        if (state() != m_before) ++rewritesDuringWrites;
        inner.WriteSetting(app, section, key, value);
    }
    void flush() override {
        ++flushes;
        inner.flush();
    }
    [[nodiscard]] Status writeStatus() const override { return inner.writeStatus(); }
    void clearWriteError() override { inner.clearWriteError(); }
    [[nodiscard]] Status readStatus() const override { return inner.readStatus(); }
    void clearReadError() override { inner.clearReadError(); }

    QtSettingsStore inner;
    int rewritesDuringWrites = 0;
    int flushes = 0;

private:
    [[nodiscard]] std::string state() const {
        return std::filesystem::exists(m_file) ? "file:" + test::readBytes(m_file) : "absent";
    }
    std::filesystem::path m_file;
    std::string m_before;
};

TEST_F(QtStoreFile, ShutdownSaveOfALongNameListRewritesTheFileOnceAndCompletely) {
    // An earlier, longer list is in the file: the save goes over it.
    {
        QtSettingsStore earlier;
        for (int i = 0; i < 2500; ++i) earlier.WriteSetting("Wurlo", "Optionen", std::to_string(i), "ALT");
    }
    std::vector<std::string> names;
    for (int i = 0; i < 2000; ++i)
        names.push_back(i % 3 == 0   ? "MASS_" + std::to_string(i)
                        : i % 3 == 1 ? "Länge, " + std::to_string(i)
                                     : "");

    {
        WatchedStore store(iniFile());
        Form1 form;
        form.store = &store;
        form.txt_Pfad = "/out/";
        form.List_param.items = names;
        form.Form_Unload();
        EXPECT_TRUE(store.writeStatus());
        EXPECT_EQ(store.flushes, 1);
        EXPECT_EQ(store.rewritesDuringWrites, 0) << "the file was rewritten before the save was complete";
        // The store's own reads see the save before and after it is flushed.
        EXPECT_EQ(store.ReadSetting("Wurlo", "Optionen", "1999", ""), names[1999]);
    }

    const auto file = fileCopy();
    EXPECT_EQ(file->status(), QSettings::NoError);
    EXPECT_EQ(value(*file, "lbl_cnt.Caption"), "2000");
    EXPECT_EQ(value(*file, "txt_Pfad.Text"), "/out/");
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (value(*file, std::to_string(i)) != names[i] && ++wrong <= 5) ADD_FAILURE() << "name " << i;
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(value(*file, "2000"), "ALT");  // never read: beyond the count

    // The next run restores the same list from the file.
    QtSettingsStore next;
    Form1 again;
    again.store = &next;
    again.Form_Load("");
    EXPECT_EQ(again.List_param.items, names);
}

TEST_F(QtStoreFile, AFileOverTheBoundIsPutAsideUnreadAndTheStoreStartsEmpty) {
    std::filesystem::create_directories(iniFile().parent_path());
    // 60 MB of one name: read, it took the start seconds and the memory
    // fifteen times its size.
    const std::string huge = "[Optionen]\nlbl_cnt.Caption=1\n0=" + std::string(60'000'000, 'n') + "\n";
    test::writeBytes(iniFile(), huge);
    {
        QtSettingsStore store;
        EXPECT_EQ(store.ReadSetting("Wurlo", "Optionen", "lbl_cnt.Caption", "<default>"), "<default>");
        ASSERT_FALSE(store.readStatus().ok());
        EXPECT_EQ(store.readStatus().error().message(), "the settings file \"" + iniFile().string() +
                                                            "\" is larger than 4 MiB; " +
                                                            "it was put aside as \"" + iniFile().string() +
                                                            ".too-large\" and the defaults are used");
        store.WriteSetting("Wurlo", "Optionen", "0", "BENENNUNG");
    }
    // Nothing lost: the file is kept aside as it was, and the new one is small.
    EXPECT_EQ(std::filesystem::file_size(iniFile().string() + ".too-large"), huge.size());
    auto file = fileCopy();
    EXPECT_EQ(value(*file, "0"), "BENENNUNG");
    EXPECT_LT(std::filesystem::file_size(iniFile()), 1000u);
}

TEST_F(QtStoreFile, WritesNeverFlushedReachTheFileWhenTheStoreGoes) {
    {
        QtSettingsStore store;
        store.WriteSetting("Wurlo", "Optionen", "Dir2.Path", "/ungespeichert");
    }
    const auto file = fileCopy();
    EXPECT_EQ(value(*file, "Dir2.Path"), "/ungespeichert");
}

TEST_F(QtStoreFile, RefusedFlushIsReportedAndTheWritesAreKeptForTheNextOne) {
    // A file where the settings folder should be: no one can create it.
    const std::filesystem::path blocker = config.path() / "Wurlo";
    test::writeBytes(blocker, "not a folder");
    QtSettingsStore store;
    store.WriteSetting("Wurlo", "Optionen", "Drive1.Drive", "/");
    store.WriteSetting("Wurlo", "Optionen", "Dir1.Path", "/a");
    store.WriteSetting("Wurlo", "Optionen", "0", "MASSE");
    EXPECT_NO_THROW(store.flush());
    EXPECT_EQ(store.writeStatus().error().message(),
              "cannot write setting \"Drive1.Drive\" (and 2 others) to \"" + iniFile().string() +
                  "\": access denied");
    EXPECT_EQ(store.ReadSetting("Wurlo", "Optionen", "Dir1.Path", ""), "/a");

    // Once the folder can be made, the next flush writes what was refused,
    // and says so: the earlier refusal does not stick to it.
    store.clearWriteError();
    std::filesystem::remove(blocker);
    store.WriteSetting("Wurlo", "Optionen", "Dir2.Path", "/b");
    store.flush();
    EXPECT_TRUE(store.writeStatus());
    const auto file = fileCopy();
    EXPECT_EQ(value(*file, "Drive1.Drive"), "/");
    EXPECT_EQ(value(*file, "Dir1.Path"), "/a");
    EXPECT_EQ(value(*file, "0"), "MASSE");
    EXPECT_EQ(value(*file, "Dir2.Path"), "/b");

    // A refusal after a good save is reported too.
    std::filesystem::remove_all(blocker);
    test::writeBytes(blocker, "not a folder");
    store.WriteSetting("Wurlo", "Optionen", "Dir2.Path", "/c");
    store.flush();
    EXPECT_EQ(store.writeStatus().error().message(),
              "cannot write setting \"Dir2.Path\" to \"" + iniFile().string() + "\": access denied");
    std::filesystem::remove(blocker);
}
#endif

}  // namespace
}  // namespace wurlo
