// What every settings store promises, run against each of them. The
// QSettings store works in a temporary configuration folder, never in the
// user's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "mainwindow/memory_settings_store.h"
#include "support/temp_dir.h"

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
    EXPECT_EQ(this->store->writeError(), "");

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
    this->kind.breakStore();
    EXPECT_NO_THROW(this->store->WriteSetting("Wurlo", "Optionen", "Dir1.Path", "/x"));
    EXPECT_NE(this->store->writeError(), "");
    EXPECT_NO_THROW((void)this->read(*this->store, "Dir1.Path"));
    this->store->clearWriteError();
    EXPECT_EQ(this->store->writeError(), "");
}

#ifdef WURLO_HAVE_QT_SETTINGS
TEST(QtSettingsStore, KeepsItsKeysInTheUsersConfigFolder) {
    TempDir config;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QtStoreKind::toQString(config.file("")));
    QtSettingsStore store;
    store.WriteSetting("Wurlo", "Optionen", "Dir2.Path", "/out");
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
#endif

}  // namespace
}  // namespace wurlo
