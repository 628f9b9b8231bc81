#pragma once

// Shared by the window tests: a settings store in a temporary folder, the
// example model files, fake answers for message boxes and a recording shell.

#include <QListWidget>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/browse_lists.h"
#include "app/main_window.h"
#include "app/settings/qt_settings_store.h"

namespace wurlo::test {

// Points the user's QSettings at a fresh temporary folder for the lifetime
// of the object, so that no test reads or writes the developer's settings.
class TemporarySettings {
public:
    TemporarySettings();
    [[nodiscard]] QString folder() const { return m_dir.path(); }
    // The value stored under the program's section, or nullopt-like empty
    // QVariant when absent.
    [[nodiscard]] QVariant value(const QString& key) const;
    void setValue(const QString& key, const QString& value);
    void clear();

private:
    QTemporaryDir m_dir;
};

// A window on a store, with every question answered from a script and every
// shell call recorded instead of opening anything.
class WindowUnderTest {
public:
    explicit WindowUnderTest(SettingsStore* store);
    ~WindowUnderTest();

    app::MainWindow& window() { return *m_window; }
    Form1& form() { return m_window->form(); }

    // Answers for the next Yes/No questions, in order; a question beyond
    // them fails the test and answers No.
    std::vector<MsgBoxResult> answers;
    // Every message box text asked, in order.
    QStringList questions;
    // Every URL handed to the shell.
    std::vector<QUrl> opened;

    template <typename W>
    W* find(const char* name) {
        return m_window->findChild<W*>(QString::fromLatin1(name));
    }

private:
    std::unique_ptr<app::MainWindow> m_window;
};

// The start shared by the window tests that drive a whole window: the
// user's settings in a temporary folder for the whole test program, and for
// each test function an empty store, a fresh window on it and an empty
// folder for the files the test makes. The test class calls the three steps
// from its initTestCase, init and cleanup slots.
class WindowTestCase : public QObject {
protected:
    void startTestCase();
    void startTest();
    // Closes the window before the folder of files goes.
    void endTest();

    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<QtSettingsStore> m_store;
    std::unique_ptr<WindowUnderTest> m_w;
    std::unique_ptr<QTemporaryDir> m_files;
};

[[nodiscard]] QString examplesDir();
[[nodiscard]] QString exampleFile(const char* name);

// The report file written for a model file into a folder.
[[nodiscard]] QString reportFileFor(const QString& folder, const QString& modelFileName);

// The texts of a list's entries, in order.
[[nodiscard]] QStringList itemsOf(QListWidget* list);

// The texts of one column of a table view, row by row as its model holds them.
[[nodiscard]] QStringList columnTexts(QTableView* view, int column);
// A click on the entry of that text, as the user does it.
void clickItem(QListWidget* list, const QString& text);
// A folder list entry chosen as the user does it: selected, then Enter.
void chooseFolder(app::FolderList* list, const QString& folder);
// A moment of this machine's local time (month 1 to 12), as the clock of a
// timed run is set to it.
[[nodiscard]] std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour,
                                                              int minute = 0);
// A copy of an example model file in folder (made when missing).
[[nodiscard]] bool copyExample(const char* name, const QString& folder);

}  // namespace wurlo::test
