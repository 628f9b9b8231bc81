#include "app/app_host.h"

#include <QApplication>
#include <QByteArray>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

#ifdef _WIN32
#include <QFileInfo>
#else
#include <filesystem>
#endif

#include "app/main_window.h"
#include "app/text_conv.h"
#include "app/timed_rules_status.h"
#include "index/folder_update.h"
#include "mainwindow/settings_store.h"
#include "text/path_text.h"

namespace wurlo::app {

AppHost::AppHost(MainWindow& window) : m_window(window) {}

void AppHost::DoEvents() {
    m_window.pumpEvents();
}

bool AppHost::StopRequested() {
    return m_window.isUnloaded();
}

MsgBoxResult AppHost::MsgBox(const std::string& text, MsgBoxButtons buttons) {
    if (m_window.isUnloaded()) return buttons == MsgBoxButtons::YesNo ? MsgBoxResult::No : MsgBoxResult::OK;
    // The screen shows what led to the question before it is asked.
    m_window.showState();
    return ask(text, buttons);
}

MsgBoxResult AppHost::ask(const std::string& text, MsgBoxButtons buttons) {
    // A message may name a file whose name is not UTF-8.
    if (m_messageBox) return m_messageBox(toQtDisplay(text), buttons);
    return showMessageBox(&m_window, toQtDisplay(text), buttons);
}

MsgBoxResult AppHost::showMessageBox(QWidget* parent, const QString& text, MsgBoxButtons buttons) {
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("Wurlo"));
    box.setIcon(QMessageBox::NoIcon);
    box.setText(text);
    if (buttons == MsgBoxButtons::YesNo) {
        QPushButton* yes = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("Nein"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? MsgBoxResult::Yes : MsgBoxResult::No;
    }
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return MsgBoxResult::OK;
}

void AppHost::SetBusyPointer(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

QUrl AppHost::fileUrl(const std::string& file) {
#ifdef _WIN32
    return QUrl::fromLocalFile(QFileInfo(toQt(file)).absoluteFilePath());
#else
    // Built from the bytes: a file name is any bytes here, and one that is
    // not UTF-8 would not survive QString (QUrl::fromLocalFile). Every byte
    // but "/" and the unreserved characters is percent-encoded, so "#", "?"
    // or "%" stay part of the name, and the desktop, which is handed the
    // encoded address, decodes the file's own bytes from it.
    const std::string path = fromFsPath(toFsPath(absolutePath(file)).lexically_normal());
    return QUrl::fromEncoded("file://" + toBytes(path).toPercentEncoding("/"), QUrl::StrictMode);
#endif
}

void AppHost::OpenWithShell(const std::string& file) {
    const QUrl url = fileUrl(file);
    if (m_shell) m_shell(url);
    // A file type without a program is not reported.
    else
        QDesktopServices::openUrl(url);
}

void AppHost::openLink(const std::string& link) {
    const QUrl url(toQt(link), QUrl::StrictMode);
    if (!url.isValid()) return;
    if (m_shell) m_shell(url);
    // A link without a program is not reported.
    else
        QDesktopServices::openUrl(url);
}

void AppHost::ShowInfoWindow() {
    m_window.showInfoWindow();
}
void AppHost::CloseInfoWindow() {
    m_window.closeInfoWindow();
}

std::chrono::system_clock::time_point AppHost::Now() {
    return m_clock ? m_clock() : std::chrono::system_clock::now();
}

namespace {

// Why the index could not be updated, in the window's words (Windows-1252).
std::string indexProblemText(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::Busy:
            return "er wird gerade von einem anderen Lauf geschrieben";
        case ErrorKind::Refused:
            return "die Indexdatei ist kein WURLO-Index dieses Ordners";
        case ErrorKind::NoSpace:
            return "der Datentr\xE4ger ist voll";
        case ErrorKind::NoPermission:
            return "keine Berechtigung";
        case ErrorKind::NotFound:
        case ErrorKind::NotAFolder:
            return "der Ordner oder die Indexdatei fehlt";
        default:
            return "Fehler beim Schreiben";
    }
}

}  // namespace

void AppHost::TimedRunFinished() {
    Form1& form = m_window.form();
    // The files the run found against the rules file, the findings beside
    // the reports.
    const std::string checked = timedRulesStatus(rules::checkTimedRun(
        readOption(form.store, rules::kRulesFileOption, ""), form.List1.items, form.txt_Pfad));
    if (!checked.empty()) {
        form.lbl_status = checked;
        m_window.showState();
    }
    const std::string indexPath = readOption(form.store, index::kIndexFileOption, "");
    const auto outcome = index::updateIndexOfFolder(indexPath, form.lbl_Dir);
    if (!outcome) return;
    // The record holds Windows-1252 text: "\xE4" is the a-umlaut.
    if (!*outcome)
        form.lbl_status = "Index nicht aktualisiert: " + indexProblemText((*outcome).error().kind());
    else if (!(*outcome)->problems.empty())
        form.lbl_status =
            "Index aktualisiert, " + std::to_string((*outcome)->problems.size()) + " Dateien nicht lesbar";
    else
        form.lbl_status = "Index aktualisiert: " + std::to_string((*outcome)->read) + " gelesen, " +
                          std::to_string((*outcome)->unchanged) + " unver\xE4ndert, " +
                          std::to_string((*outcome)->removed) + " entfernt";
    if (!checked.empty()) form.lbl_status += "; " + checked;
    m_window.showState();
}

}  // namespace wurlo::app
