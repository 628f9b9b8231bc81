// The main window's controls: kind, container, place and size, caption,
// look and initial state, one row per control.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/controls.h"
#include "app/twips.h"
#include "tests/app/app_test_support.h"
#include "version/version.h"

using namespace wurlo;
using namespace wurlo::test;

namespace {

QString captionOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* frame = qobject_cast<QGroupBox*>(widget)) return frame->title();
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentText();
    if (auto* text = qobject_cast<QLineEdit*>(widget)) return text->text();
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
        return items.join(QLatin1Char('|'));
    }
    return {};
}

QString rgb(const QColor& c) {
    return QStringLiteral("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue());
}

}  // namespace

class LayoutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void controls_data();
    void controls();
    void windowAndPictures();
    void nothingMovesWhenTheWindowIsResized();
    void lowerControlsLieBelowTheStandardSize();

private:
    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<QtSettingsStore> m_store;
    std::unique_ptr<WindowUnderTest> m_window;
};

void LayoutTest::initTestCase() {
    m_settings = std::make_unique<TemporarySettings>();
    m_store = std::make_unique<QtSettingsStore>();
    // Before start-up: the record's initial values on the designed layout.
    m_window = std::make_unique<WindowUnderTest>(m_store.get());
}

void LayoutTest::cleanupTestCase() {
    m_window.reset();
}

void LayoutTest::controls_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("twips");  // left, top, width, height
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("enabled");
    // Space-separated: "box" bordered, "fill" draws its background,
    // "bg=r,g,b" background colour, "fg=r,g,b" text colour.
    QTest::addColumn<QString>("look");

    const QString label = QStringLiteral("QLabel");
    const QString longText = QStringLiteral("wurlo::app::ElidingLabel");  // a label shortened in the middle
    const QString frame = QStringLiteral("QGroupBox");
    const QString panel = QStringLiteral("QFrame");
    const QString button = QStringLiteral("QPushButton");
    const QString picButton = QStringLiteral("wurlo::app::PictureButton");
    const QString picture = QStringLiteral("wurlo::app::PictureBox");
    const QString text = QStringLiteral("QLineEdit");
    const QString list = QStringLiteral("QListWidget");
    auto row = [](const char* name, const char* parent, const QString& kind, QRect twips,
                  const QString& caption, bool shown = true, bool enabled = true, const char* look = "") {
        QTest::newRow(name) << QString::fromLatin1(parent) << kind << twips << caption << shown << enabled
                            << QString::fromLatin1(look);
    };
    const auto r = [](int l, int t, int w, int h) { return QRect(l, t, w, h); };

    // On the window.
    row("lbl_File", "Form1", longText, r(240, 0, 7335, 255), "", true, true, "fg=128,128,128");
    row("Frame2", "Form1", frame, r(120, 360, 7575, 5415), "Parameter");
    row("Frame4", "Form1", frame, r(7740, 300, 735, 6075), "");
    row("Frame5", "Form1", panel, r(1440, 1080, 5235, 3675), "", false, true, "fill bg=255,255,192");
    row("Frame3", "Form1", panel, r(8520, 720, 5895, 4695), "", false, true, "fill bg=255,224,192");
    row("Pfad", "Form1", longText, r(120, 5880, 7575, 255), "", true, true, "fg=128,128,128");
    row("Frame6", "Form1", frame, r(3960, 6000, 3615, 375), "");
    row("lbl_status", "Form1", longText, r(120, 6120, 3735, 255), "STATUS", true, true, "box fill");
    row("List_ASM", "Form1", list, r(120, 6600, 7455, 1620), "");
    row("List1", "Form1", list, r(7800, 6600, 6615, 1620), "");
    row("Frame1", "Form1", frame, r(120, 8400, 7455, 1695), "Info");
    row("ProgressBar1", "Frame6", label, r(0, 120, 3600, 135), "", true, true, "fill bg=0,0,192");

    // The tool strip.
    row("cmd_file", "Frame4", picButton, r(120, 240, 495, 495), "Datei");
    row("cmd_info", "Frame4", button, r(120, 840, 495, 495), "Info");
    row("cmd_opts", "Frame4", picButton, r(120, 1440, 495, 495), "wo?");
    row("cmd_exec", "Frame4", picButton, r(120, 2040, 495, 495), "", false);
    row("cmd_tabelle", "Frame4", picButton, r(120, 2640, 495, 495), "");
    row("Image2", "Frame4", picture, r(60, 3240, 600, 2130), "");
    row("cmd_exit", "Frame4", picButton, r(120, 5460, 495, 495), "");

    // The file selection panel.
    row("Drive1", "Frame3", QStringLiteral("wurlo::app::DriveList"), r(120, 240, 2055, 315), "");
    row("Label5", "Frame3", label, r(2280, 360, 1695, 255), "Einzelne Datei wählen:");
    row("cmd_close", "Frame3", button, r(4920, 240, 855, 315), "schließen");
    row("Dir1", "Frame3", QStringLiteral("wurlo::app::FolderList"), r(120, 600, 2055, 2790), "");
    row("File1", "Frame3", QStringLiteral("wurlo::app::FileList"), r(2160, 600, 3615, 2820), "");
    row("Label7", "Frame3", label, r(3960, 3480, 1455, 255), "Timer: Start Uhrzeit");
    row("lbl_stop", "Frame3", label, r(5520, 3480, 195, 255), "0", false, true, "fill bg=255,0,0");
    row("cmd_verzeichnis", "Frame3", button, r(120, 3540, 3135, 315), "das gesamte Verzeichnis durchsuchen");
    row("img_stop", "Frame3", picture, r(3360, 3600, 480, 450), "", true, false);
    row("Label11", "Frame3", label, r(3960, 3720, 255, 255), "um");
    row("combo_zeit", "Frame3", QStringLiteral("QComboBox"), r(4320, 3720, 735, 315), "keine");
    row("Label10", "Frame3", label, r(5160, 3720, 375, 255), "Uhr");
    row("lbl_Dir", "Frame3", longText, r(120, 3900, 5595, 255), "");
    row("txt_file", "Frame3", text, r(120, 4320, 5595, 315), "");
    row("Frame3_Line1", "Frame3", QStringLiteral("wurlo::app::LineControl"), r(0, 0, 5895, 15), "");
    row("Frame3_Line2", "Frame3", QStringLiteral("wurlo::app::LineControl"), r(0, 4680, 5895, 15), "");
    row("Frame3_Line3", "Frame3", QStringLiteral("wurlo::app::LineControl"), r(0, 0, 15, 4695), "");
    row("Frame3_Line4", "Frame3", QStringLiteral("wurlo::app::LineControl"), r(5880, 0, 15, 4695), "");

    // The parameter frame.
    row("List_param", "Frame2", list, r(120, 240, 3615, 4155), "BENENNUNG");
    row("List_ergeb", "Frame2", list, r(3840, 240, 3615, 4155), "");
    row("txt_feed", "Frame2", text, r(120, 4560, 3255, 285), "");
    row("cmd_add", "Frame2", button, r(3480, 4560, 375, 255), "+");
    row("cmd_clear", "Frame2", button, r(120, 4920, 1215, 255), "Liste löschen");
    row("lbl_cnt", "Frame2", label, r(3120, 4920, 255, 255), "", false, true, "box fill bg=255,192,192");
    row("cdm_rem", "Frame2", button, r(3480, 4920, 375, 255), "-");
    row("lbl_time", "Frame2", label, r(6360, 5040, 1095, 255), "Uhrzeit", true, true, "box");

    // The probe display.
    row("P1", "Frame1", text, r(120, 240, 3855, 285), "P1", true, false);
    row("txt_P1", "Frame1", text, r(120, 600, 3855, 285), "txt_P1", true, false);
    row("Label3", "Frame1", label, r(4200, 240, 855, 255), "Fundstelle");
    row("Label1", "Frame1", label, r(5280, 240, 2055, 255), "", true, true, "box fill");
    row("Label4", "Frame1", label, r(4200, 600, 975, 255), "Endposition");
    row("Label2", "Frame1", label, r(5280, 600, 2055, 255), "", true, true, "box fill");
    row("Label8", "Frame1", label, r(4200, 960, 855, 255), "rechts");
    row("lblr", "Frame1", label, r(5280, 960, 2055, 255), "", true, true, "box fill");
    row("Label9", "Frame1", label, r(4200, 1320, 975, 255), "links");
    row("lbll", "Frame1", label, r(5280, 1320, 2055, 255), "", true, true, "box fill");

    // The output folder panel.
    row("Label6", "Frame5", label, r(180, 60, 2175, 195), "Speicherort Ausgabedatei");
    row("txt_Pfad", "Frame5", text, r(180, 300, 4875, 315), "");
    row("Drive2", "Frame5", QStringLiteral("wurlo::app::DriveList"), r(180, 660, 2835, 315), "");
    row("Dir2", "Frame5", QStringLiteral("wurlo::app::FolderList"), r(180, 1020, 2835, 2115), "");
    row("Image1", "Frame5", picture, r(3240, 780, 240, 240), "");
    row("cmd_Datei", "Frame5", button, r(3540, 720, 1515, 435), "speichern");
    row("cmd_exitdatei", "Frame5", button, r(3960, 2760, 1095, 435), "OK");
    row("chk_Tabelle", "Frame5", QStringLiteral("QCheckBox"), r(180, 3300, 4875, 255),
        "Werte aus der Parametertabelle lesen");
    row("Line1", "Frame5", QStringLiteral("wurlo::app::LineControl"), r(0, 0, 15, 3675), "");
    row("Line2", "Frame5", QStringLiteral("wurlo::app::LineControl"), r(0, 0, 5235, 15), "");
    row("Line4", "Frame5", QStringLiteral("wurlo::app::LineControl"), r(0, 3660, 5235, 15), "");
    row("Line5", "Frame5", QStringLiteral("wurlo::app::LineControl"), r(5220, 0, 15, 3675), "");
}

void LayoutTest::controls() {
    QFETCH(QString, parent);
    QFETCH(QString, kind);
    QFETCH(QRect, twips);
    QFETCH(QString, caption);
    QFETCH(bool, shown);
    QFETCH(bool, enabled);
    QFETCH(QString, look);

    const QString name = QString::fromLatin1(QTest::currentDataTag());
    const auto found = m_window->window().findChildren<QWidget*>(name);
    QCOMPARE(found.size(), 1);
    QWidget* widget = found.front();
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
    QVERIFY(widget->parentWidget());
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    // Lines cover the pixels from one end point to the other, both included.
    QCOMPARE(widget->geometry(), app::twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    QCOMPARE(captionOf(widget), caption);
    QCOMPARE(!widget->isHidden(), shown);
    QCOMPARE(widget->isEnabled(), enabled);

    const QStringList looks = look.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(label->frameShape() == QFrame::Box, looks.contains(QStringLiteral("box")));
    }
    QCOMPARE(widget->autoFillBackground(), looks.contains(QStringLiteral("fill")));
    for (const QString& item : looks) {
        if (item.startsWith(QStringLiteral("bg=")))
            QCOMPARE(rgb(widget->palette().color(QPalette::Window)), item.mid(3));
        if (item.startsWith(QStringLiteral("fg=")))
            QCOMPARE(rgb(widget->palette().color(QPalette::WindowText)), item.mid(3));
    }
}

void LayoutTest::windowAndPictures() {
    app::MainWindow& w = m_window->window();
    QCOMPARE(w.objectName(), QStringLiteral("Form1"));
    QCOMPARE(w.windowTitle(), QStringLiteral("WURLO ") + QLatin1String(wurlo::kVersion));
    QVERIFY(!w.windowIcon().isNull());
    QCOMPARE(w.size(), QSize(972, 701));  // the designed client area

    for (const char* name : {"cmd_file", "cmd_opts", "cmd_exec", "cmd_tabelle", "cmd_exit"}) {
        auto* button = m_window->find<app::PictureButton>(name);
        QVERIFY2(button && !button->icon().isNull(), name);
        QCOMPARE(button->iconSize(), QSize(16, 16));
    }
    QVERIFY(m_window->find<QPushButton>("cmd_info")->icon().isNull());
    for (const char* name : {"img_stop", "Image2", "Image1"}) {
        auto* picture = m_window->find<app::PictureBox>(name);
        QVERIFY2(picture && !picture->pixmap().isNull(), name);
    }
    QCOMPARE(m_window->find<app::PictureBox>("img_stop")->cursor().shape(), Qt::PointingHandCursor);
    auto* hours = m_window->find<QComboBox>("combo_zeit");
    QVERIFY(hours->isEditable());
    QStringList entries;
    for (int i = 0; i < hours->count(); ++i) entries << hours->itemText(i);
    QCOMPARE(entries.size(), 24);
    QCOMPARE(entries.front(), QStringLiteral("01"));
    QCOMPARE(entries.at(22), QStringLiteral("23"));
    QCOMPARE(entries.back(), QStringLiteral("00"));

    // Every caption fits its control in the font it is drawn with.
    for (QWidget* widget : w.findChildren<QWidget*>()) {
        const QString caption = qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget)
                                    ? captionOf(widget)
                                    : QString();
        if (caption.isEmpty() || qobject_cast<app::PictureBox*>(widget)) continue;
        QVERIFY2(widget->fontMetrics().horizontalAdvance(caption) <= widget->width(),
                 qPrintable(widget->objectName()));
    }
}

void LayoutTest::nothingMovesWhenTheWindowIsResized() {
    app::MainWindow& w = m_window->window();
    QHash<QWidget*, QRect> before;
    for (QWidget* widget : w.findChildren<QWidget*>()) before.insert(widget, widget->geometry());
    w.resize(400, 300);
    w.resize(1400, 1000);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(it.key()->geometry() == it.value(), qPrintable(it.key()->objectName()));
    w.resize(972, 701);
}

void LayoutTest::lowerControlsLieBelowTheStandardSize() {
    TemporarySettings settings;
    QtSettingsStore store;
    WindowUnderTest started(&store);
    started.window().load("");
    // The standard outer size; the title bar and border, which the window
    // system adds, take a further 20 pixels or more.
    QCOMPARE(started.window().frameGeometry().size(), QSize(576, 459));
    for (const char* name : {"List_ASM", "List1", "Frame1"})
        QVERIFY2(started.find<QWidget>(name)->y() >= 440, name);
    // Everything in view ends above them.
    for (const char* name : {"lbl_File", "Frame2", "Frame4", "Pfad", "Frame6", "lbl_status"}) {
        QWidget* widget = started.find<QWidget>(name);
        QVERIFY2(widget->geometry().bottom() < 440, name);
    }
}

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
