// The settings store under damage: a file full of garbage, a file without
// the program's section, a settings folder that cannot be created, and two
// programs saving into one file at the same time. Start-up always comes up
// with a usable state; a save that fails is said in English, never a crash.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "app/settings/qt_settings_store.h"
#include "form/form1.h"
#include "mainwindow/name_count.h"

using namespace wurlo;

class SettingsFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void garbageAndMissingSection_data();
    void garbageAndMissingSection();
    void unwritableSettingsFolder();
    void twoProgramsSavingInTurn();

private:
    [[nodiscard]] QString iniFile() const {
        return QDir(m_dir->path()).filePath(QStringLiteral("Wurlo/Wurlo.ini"));
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void SettingsFaultsTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir->path());
}

void SettingsFaultsTest::garbageAndMissingSection_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("outputFolder");
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe[\x01=\x02\n\x80\x81=\r\r\n[[[", 18)
                                    << QStringList{QStringLiteral("BENENNUNG")} << QString();
    QTest::newRow("section header never closed") << QByteArray("[Optionen\nlbl_cnt.Caption=1\n0=MATL\n[\n=\n")
                                                 << QStringList{QStringLiteral("MATL")} << QString();
    QTest::newRow("other section only") << QByteArray("[Andere]\nlbl_cnt.Caption=0\n0=X\n")
                                        << QStringList{QStringLiteral("BENENNUNG")} << QString();
    QTest::newRow("count not a number") << QByteArray("[Optionen]\nlbl_cnt.Caption=zwei\n0=MATL\n1=X\n")
                                        << QStringList{QStringLiteral("MATL")} << QString();
    QTest::newRow("count out of range") << QByteArray("[Optionen]\nlbl_cnt.Caption=99999999999\n0=MATL\n")
                                        << QStringList{QStringLiteral("MATL")} << QString();
    QTest::newRow("unquoted commas and a broken line")
        << QByteArray("[Optionen]\nlbl_cnt.Caption=2\n0=A,B\n1\ntxt_Pfad.Text=\"/x,y\n")
        << QStringList{QStringLiteral("A,B"), QStringLiteral("BENENNUNG")} << QString();
}

void SettingsFaultsTest::garbageAndMissingSection() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, names);
    QVERIFY(QDir().mkpath(QFileInfo(iniFile()).path()));
    QFile file(iniFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    QtSettingsStore store;
    Form1 form;
    form.store = &store;
    form.Form_Load("");
    QVERIFY(lastNameIndex(form.lbl_cnt).has_value());
    QStringList restored;
    for (const std::string& name : form.List_param.items) restored << QString::fromStdString(name);
    QCOMPARE(restored, names);
    // Saving over the damaged file works and the next start-up reads it back.
    form.Form_Unload();
    QVERIFY2(store.writeStatus().ok(), store.writeStatus().error().message().c_str());
    Form1 again;
    again.store = &store;
    again.Form_Load("");
    QCOMPARE(again.List_param.items, form.List_param.items);
    QCOMPARE(again.txt_Pfad, form.txt_Pfad);
}

void SettingsFaultsTest::unwritableSettingsFolder() {
    // A settings folder below a plain file cannot be made, not even by root.
    const QString blocker = QDir(m_dir->path()).filePath(QStringLiteral("datei"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, blocker + QStringLiteral("/config"));

    QtSettingsStore store;
    Form1 form;
    form.store = &store;
    form.Form_Load("");
    QCOMPARE(form.List_param.items, std::vector<std::string>{"BENENNUNG"});
    QVERIFY(form.Frame5.Visible);  // first run: nothing could be read
    form.Form_Unload();
    const QString error = QString::fromStdString(store.writeStatus().error().message());
    QVERIFY2(error.startsWith(QStringLiteral("cannot write setting \"")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("access denied")), qPrintable(error));
}

void SettingsFaultsTest::twoProgramsSavingInTurn() {
    const QString writer = QStringLiteral(WURLO_SETTINGS_WRITER);
    QProcess a;
    QProcess b;
    a.start(writer, {m_dir->path(), QStringLiteral("a"), QStringLiteral("60")});
    b.start(writer, {m_dir->path(), QStringLiteral("b"), QStringLiteral("60")});
    QVERIFY(a.waitForFinished(120000));
    QVERIFY(b.waitForFinished(120000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);

    // The file is whole: every key is there and holds a value one of the
    // two programs wrote under it.
    QSettings settings(iniFile(), QSettings::IniFormat);
    QCOMPARE(settings.status(), QSettings::NoError);
    settings.beginGroup(QStringLiteral("Optionen"));
    const QString count = settings.value(QStringLiteral("lbl_cnt.Caption")).toString();
    QVERIFY2(count == QStringLiteral("3") || count == QStringLiteral("5"), qPrintable(count));
    const QString folder = settings.value(QStringLiteral("txt_Pfad.Text")).toString();
    QVERIFY2(folder == QStringLiteral("/out/a") || folder == QStringLiteral("/out/b"), qPrintable(folder));
    for (int i = 0; i < 5; ++i) {
        const QString value = settings.value(QString::number(i)).toString();
        const QString expectedA = QStringLiteral("a-") + QString::number(i);
        const QString expectedB = QStringLiteral("b-") + QString::number(i);
        QVERIFY2(value == expectedB || (i < 3 && value == expectedA),
                 qPrintable(QString::number(i) + "=" + value));
    }
}

QTEST_GUILESS_MAIN(SettingsFaultsTest)
#include "settings_faults_test.moc"
