#include "tests/app/app_test_support.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <ctime>

namespace wurlo::test {

TemporarySettings::TemporarySettings() {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}

QVariant TemporarySettings::value(const QString& key) const {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Wurlo"),
                       QStringLiteral("Wurlo"));
    return settings.value(QStringLiteral("Optionen/") + key);
}

void TemporarySettings::setValue(const QString& key, const QString& value) {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Wurlo"),
                       QStringLiteral("Wurlo"));
    settings.setValue(QStringLiteral("Optionen/") + key, value);
}

void TemporarySettings::clear() {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Wurlo"),
                       QStringLiteral("Wurlo"));
    settings.clear();
}

WindowUnderTest::WindowUnderTest(SettingsStore* store) : m_window(std::make_unique<app::MainWindow>(store)) {
    m_window->host().setMessageBoxHandler([this](const QString& text, MsgBoxButtons buttons) {
        questions << text;
        if (buttons == MsgBoxButtons::OK) return MsgBoxResult::OK;
        if (answers.empty()) {
            QTest::qFail("an unexpected question was asked", __FILE__, __LINE__);
            return MsgBoxResult::No;
        }
        const MsgBoxResult answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    m_window->host().setShellHandler([this](const QUrl& url) { opened.push_back(url); });
}

WindowUnderTest::~WindowUnderTest() = default;

void WindowTestCase::startTestCase() {
    m_settings = std::make_unique<TemporarySettings>();
}

void WindowTestCase::startTest() {
    m_settings->clear();
    m_files = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<QtSettingsStore>();
    m_w = std::make_unique<WindowUnderTest>(m_store.get());
}

void WindowTestCase::endTest() {
    m_w.reset();
    m_files.reset();
}

QString examplesDir() {
    return QStringLiteral(WURLO_EXAMPLES);
}
QString exampleFile(const char* name) {
    return QDir(examplesDir()).filePath(QString::fromLatin1(name));
}

QString reportFileFor(const QString& folder, const QString& modelFileName) {
    return QDir(folder).filePath(modelFileName.section(QLatin1Char('.'), 0, 0) +
                                 QStringLiteral("__Parameter.txt"));
}

QStringList itemsOf(QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

QStringList columnTexts(QTableView* view, int column) {
    QStringList cells;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        cells << view->model()->index(row, column).data().toString();
    return cells;
}

void clickItem(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    list->scrollToItem(found.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
}

void chooseFolder(app::FolderList* list, const QString& folder) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toByteArray() == folder.toUtf8()) {
            list->setCurrentRow(i);
            QTest::keyClick(list, Qt::Key_Return);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("folder not listed: ") + folder));
}

std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

bool copyExample(const char* name, const QString& folder) {
    return QDir().mkpath(folder) &&
           QFile::copy(exampleFile(name), QDir(folder).filePath(QString::fromLatin1(name)));
}

}  // namespace wurlo::test
