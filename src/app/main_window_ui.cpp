#include "app/main_window_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <initializer_list>

#include "app/browse_lists.h"
#include "app/controls.h"
#include "app/pictures.h"
#include "app/twips.h"

namespace wurlo::app {

namespace {

// How a label looks: a transparent label draws no background of its own; a
// bordered one has a thin single line around it.
struct Look {
    bool transparent = true;
    bool bordered = false;
    QColor text;        // invalid: the palette's
    QColor background;  // invalid: the palette's (only drawn when not transparent)
};

Look greyText() {
    return {true, false, QColor(128, 128, 128), QColor()};
}
Look opaque(const QColor& background = QColor()) {
    return {false, false, QColor(), background};
}
Look bordered() {
    return {true, true, QColor(), QColor()};
}
Look opaqueBordered(const QColor& background = QColor()) {
    return {false, true, QColor(), background};
}

template <typename W>
W* place(W* widget, const char* name, QRect twips) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return widget;
}

QRect tw(int left, int top, int width, int height) {
    return {left, top, width, height};
}

void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

template <typename L = QLabel>
L* label(QWidget* parent, const char* name, const QString& text, QRect twips, const Look& look = Look()) {
    auto* widget = place(new L(parent), name, twips);
    widget->setText(text);
    widget->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (look.bordered) {
        widget->setFrameStyle(QFrame::Box | QFrame::Plain);
        widget->setLineWidth(1);
        widget->setMargin(1);
    }
    if (look.text.isValid()) setColour(widget, QPalette::WindowText, look.text);
    if (!look.transparent) {
        widget->setAutoFillBackground(true);
        if (look.background.isValid()) setColour(widget, QPalette::Window, look.background);
    }
    return widget;
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, QRect twips) {
    return place(new QGroupBox(caption, parent), name, twips);
}

// A frame without border or caption: a coloured area whose outline, where it
// has one, is drawn by lines of its own.
QFrame* panel(QWidget* parent, const char* name, QRect twips, const QColor& colour) {
    auto* widget = place(new QFrame(parent), name, twips);
    widget->setFrameStyle(QFrame::NoFrame);
    widget->setAutoFillBackground(true);
    setColour(widget, QPalette::Window, colour);
    return widget;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, QRect twips) {
    return place(new QPushButton(caption, parent), name, twips);
}

PictureButton* pictureButton(QWidget* parent, const char* name, const QIcon& icon, const QString& caption,
                             QRect twips) {
    return place(new PictureButton(icon, caption, parent), name, twips);
}

QLineEdit* textBox(QWidget* parent, const char* name, const QString& text, QRect twips) {
    return place(new QLineEdit(text, parent), name, twips);
}

QListWidget* listBox(QWidget* parent, const char* name, QRect twips) {
    auto* widget = place(new QListWidget(parent), name, twips);
    widget->setUniformItemSizes(true);
    return widget;
}

void line(QWidget* parent, const char* name, QPoint fromTwips, QPoint toTwips) {
    auto* widget = new LineControl(QPoint(toPixels(fromTwips.x()), toPixels(fromTwips.y())),
                                   QPoint(toPixels(toTwips.x()), toPixels(toTwips.y())), parent);
    widget->setObjectName(QString::fromLatin1(name));
}

// Labels, pictures and lines are drawn on their container, beneath every
// button, list and text box that shares the place with them.
void sendGraphicsBack(QWidget* container) {
    for (QObject* child : container->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || !widget->isWidgetType() || widget->parentWidget() != container) continue;
        if (qobject_cast<QLabel*>(widget) || qobject_cast<LineControl*>(widget)) widget->lower();
    }
}

void buildToolStrip(MainWindowUi& ui) {
    QWidget* f = ui.Frame4;
    ui.cmd_file = pictureButton(f, "cmd_file", folderIcon(), QStringLiteral("Datei"), tw(120, 240, 495, 495));
    ui.cmd_info = button(f, "cmd_info", QStringLiteral("Info"), tw(120, 840, 495, 495));
    ui.cmd_opts = pictureButton(f, "cmd_opts", diskIcon(), QStringLiteral("wo?"), tw(120, 1440, 495, 495));
    ui.cmd_exec = pictureButton(f, "cmd_exec", reportIcon(), QString(), tw(120, 2040, 495, 495));
    ui.cmd_exec->setToolTip(QStringLiteral("Ausgabedatei öffnen"));
    ui.cmd_tabelle = pictureButton(f, "cmd_tabelle", tableIcon(), QString(), tw(120, 2640, 495, 495));
    ui.cmd_tabelle->setToolTip(QStringLiteral("Tabelle"));
    ui.Image2 = place(new PictureBox(f), "Image2", tw(60, 3240, 600, 2130));
    ui.Image2->setPixmap(bannerPicture(ui.Image2->size()));
    ui.cmd_exit = pictureButton(f, "cmd_exit", exitIcon(), QString(), tw(120, 5460, 495, 495));
    ui.cmd_exit->setToolTip(QStringLiteral("Beenden"));
    sendGraphicsBack(f);
}

void buildFilePanel(MainWindowUi& ui) {
    QWidget* f = ui.Frame3;
    ui.Drive1 = place(new DriveList(f), "Drive1", tw(120, 240, 2055, 315));
    ui.Label5 = label(f, "Label5", QStringLiteral("Einzelne Datei wählen:"), tw(2280, 360, 1695, 255));
    ui.cmd_close = button(f, "cmd_close", QStringLiteral("schließen"), tw(4920, 240, 855, 315));
    ui.Dir1 = place(new FolderList(f), "Dir1", tw(120, 600, 2055, 2790));
    ui.File1 = place(new FileList(f), "File1", tw(2160, 600, 3615, 2820));
    ui.Label7 = label(f, "Label7", QStringLiteral("Timer: Start Uhrzeit"), tw(3960, 3480, 1455, 255));
    ui.lbl_stop =
        label(f, "lbl_stop", QStringLiteral("0"), tw(5520, 3480, 195, 255), opaque(QColor(255, 0, 0)));
    ui.lbl_stop->hide();
    ui.cmd_verzeichnis = button(f, "cmd_verzeichnis", QStringLiteral("das gesamte Verzeichnis durchsuchen"),
                                tw(120, 3540, 3135, 315));
    ui.img_stop = place(new PictureBox(f), "img_stop", tw(3360, 3600, 480, 450));
    ui.img_stop->setPixmap(stopSignPicture(ui.img_stop->size()));
    ui.img_stop->setCursor(Qt::PointingHandCursor);
    ui.img_stop->setToolTip(QStringLiteral("Suche abbrechen"));
    ui.img_stop->setEnabled(false);
    ui.Label11 = label(f, "Label11", QStringLiteral("um"), tw(3960, 3720, 255, 255));
    ui.combo_zeit = place(new QComboBox(f), "combo_zeit", tw(4320, 3720, 735, 315));
    ui.combo_zeit->setEditable(true);
    ui.combo_zeit->setInsertPolicy(QComboBox::NoInsert);
    for (int hour = 1; hour <= 24; ++hour)
        ui.combo_zeit->addItem(QStringLiteral("%1").arg(hour % 24, 2, 10, QLatin1Char('0')));
    ui.combo_zeit->setCurrentIndex(-1);
    ui.combo_zeit->setEditText(QStringLiteral("keine"));
    ui.Label10 = label(f, "Label10", QStringLiteral("Uhr"), tw(5160, 3720, 375, 255));
    ui.lbl_Dir = label<ElidingLabel>(f, "lbl_Dir", QString(), tw(120, 3900, 5595, 255));
    ui.txt_file = textBox(f, "txt_file", QString(), tw(120, 4320, 5595, 315));
    // The panel has no border of its own.
    line(f, "Frame3_Line1", {0, 0}, {5880, 0});
    line(f, "Frame3_Line2", {0, 4680}, {5880, 4680});
    line(f, "Frame3_Line3", {0, 0}, {0, 4680});
    line(f, "Frame3_Line4", {5880, 0}, {5880, 4680});
    sendGraphicsBack(f);
}

void buildParameterFrame(MainWindowUi& ui) {
    QWidget* f = ui.Frame2;
    ui.List_param = listBox(f, "List_param", tw(120, 240, 3615, 4155));
    ui.List_ergeb = listBox(f, "List_ergeb", tw(3840, 240, 3615, 4155));
    ui.txt_feed = textBox(f, "txt_feed", QString(), tw(120, 4560, 3255, 285));
    ui.cmd_add = button(f, "cmd_add", QStringLiteral("+"), tw(3480, 4560, 375, 255));
    ui.cmd_clear = button(f, "cmd_clear", QStringLiteral("Liste löschen"), tw(120, 4920, 1215, 255));
    ui.lbl_cnt =
        label(f, "lbl_cnt", QString(), tw(3120, 4920, 255, 255), opaqueBordered(QColor(255, 192, 192)));
    ui.lbl_cnt->hide();
    ui.cdm_rem = button(f, "cdm_rem", QStringLiteral("-"), tw(3480, 4920, 375, 255));
    ui.lbl_time = label(f, "lbl_time", QStringLiteral("Uhrzeit"), tw(6360, 5040, 1095, 255), bordered());
    sendGraphicsBack(f);
}

void buildProbeDisplay(MainWindowUi& ui) {
    QWidget* f = ui.Frame1;
    const QColor menu = QApplication::palette("QMenu").color(QPalette::Window);
    for (auto [slot, name, text, top] :
         {std::tuple{&ui.P1, "P1", "P1", 240}, std::tuple{&ui.txt_P1, "txt_P1", "txt_P1", 600}}) {
        *slot = textBox(f, name, QString::fromLatin1(text), tw(120, top, 3855, 285));
        (*slot)->setEnabled(false);
        QPalette palette = (*slot)->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::Base, menu);
        (*slot)->setPalette(palette);
    }
    const Look box = opaqueBordered();
    ui.Label3 = label(f, "Label3", QStringLiteral("Fundstelle"), tw(4200, 240, 855, 255));
    ui.Label1 = label(f, "Label1", QString(), tw(5280, 240, 2055, 255), box);
    ui.Label4 = label(f, "Label4", QStringLiteral("Endposition"), tw(4200, 600, 975, 255));
    ui.Label2 = label(f, "Label2", QString(), tw(5280, 600, 2055, 255), box);
    ui.Label8 = label(f, "Label8", QStringLiteral("rechts"), tw(4200, 960, 855, 255));
    ui.lblr = label(f, "lblr", QString(), tw(5280, 960, 2055, 255), box);
    ui.Label9 = label(f, "Label9", QStringLiteral("links"), tw(4200, 1320, 975, 255));
    ui.lbll = label(f, "lbll", QString(), tw(5280, 1320, 2055, 255), box);
    sendGraphicsBack(f);
}

void buildOutputPanel(MainWindowUi& ui) {
    QWidget* f = ui.Frame5;
    ui.Label6 = label(f, "Label6", QStringLiteral("Speicherort Ausgabedatei"), tw(180, 60, 2175, 195));
    ui.txt_Pfad = textBox(f, "txt_Pfad", QString(), tw(180, 300, 4875, 315));
    ui.Drive2 = place(new DriveList(f), "Drive2", tw(180, 660, 2835, 315));
    ui.Dir2 = place(new FolderList(f), "Dir2", tw(180, 1020, 2835, 2115));
    ui.Image1 = place(new PictureBox(f), "Image1", tw(3240, 780, 240, 240));
    ui.Image1->setPixmap(diskIcon().pixmap(QSize(16, 16)));
    ui.cmd_Datei = button(f, "cmd_Datei", QStringLiteral("speichern"), tw(3540, 720, 1515, 435));
    ui.cmd_exitdatei = button(f, "cmd_exitdatei", QStringLiteral("OK"), tw(3960, 2760, 1095, 435));
    // A row of its own below the folder list, as wide as the path box; it
    // draws no background, so the panel's colour shows through.
    ui.chk_Tabelle = place(new QCheckBox(QStringLiteral("Werte aus der Parametertabelle lesen"), f),
                           "chk_Tabelle", tw(180, 3300, 4875, 255));
    ui.chk_Tabelle->setToolTip(
        QStringLiteral("Werte und Bauteile aus der Parametertabelle des Modells statt aus dem Dateitext"));
    line(f, "Line1", {0, 0}, {0, 3660});
    line(f, "Line2", {5220, 0}, {0, 0});
    line(f, "Line4", {0, 3660}, {5220, 3660});
    line(f, "Line5", {5220, 0}, {5220, 3660});
    sendGraphicsBack(f);
}

}  // namespace

void buildMainWindowUi(QWidget* w, MainWindowUi& ui) {
    // Paths and the status line may be longer than their room: shortened in
    // the middle, whole in the tooltip.
    ui.lbl_File = label<ElidingLabel>(w, "lbl_File", QString(), tw(240, 0, 7335, 255), greyText());
    ui.Frame2 = frame(w, "Frame2", QStringLiteral("Parameter"), tw(120, 360, 7575, 5415));
    ui.Frame4 = frame(w, "Frame4", QString(), tw(7740, 300, 735, 6075));
    // Created after the parameter frame, so that both panels lie above it.
    ui.Frame5 = panel(w, "Frame5", tw(1440, 1080, 5235, 3675), QColor(255, 255, 192));
    ui.Frame5->hide();
    ui.Frame3 = panel(w, "Frame3", tw(8520, 720, 5895, 4695), QColor(255, 224, 192));
    ui.Frame3->hide();
    ui.Pfad = label<ElidingLabel>(w, "Pfad", QString(), tw(120, 5880, 7575, 255), greyText());
    ui.Frame6 = frame(w, "Frame6", QString(), tw(3960, 6000, 3615, 375));
    ui.lbl_status = label<ElidingLabel>(w, "lbl_status", QStringLiteral("STATUS"), tw(120, 6120, 3735, 255),
                                        opaqueBordered());
    // Why a report was not written is read whole; its path may be shortened.
    static_cast<ElidingLabel*>(ui.lbl_status)->setHeadKept(true);
    ui.List_ASM = listBox(w, "List_ASM", tw(120, 6600, 7455, 1620));
    ui.List1 = listBox(w, "List1", tw(7800, 6600, 6615, 1620));
    ui.Frame1 = frame(w, "Frame1", QStringLiteral("Info"), tw(120, 8400, 7455, 1695));

    ui.ProgressBar1 =
        label(ui.Frame6, "ProgressBar1", QString(), tw(0, 120, 3600, 135), opaque(QColor(0, 0, 192)));

    buildToolStrip(ui);
    buildFilePanel(ui);
    buildParameterFrame(ui);
    buildProbeDisplay(ui);
    buildOutputPanel(ui);
    sendGraphicsBack(w);
}

}  // namespace wurlo::app
