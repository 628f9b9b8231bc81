#pragma once

// The drive list, the folder list and the file list of the two panels. Each
// shows one value of the record (a drive, a folder, a folder's model files)
// and reports the user's choice by a signal; none of them changes the record
// itself. What they list comes from the core's listing helpers.
//
// Each entry keeps the bytes of its name or path as the core gave them, and
// a choice hands the record exactly those bytes: on Linux a name need not be
// UTF-8, and the readable text an entry shows (toQtDisplay) does not lead
// back to it.

#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <string>

namespace wurlo::app {

// The drives ("/" and the mounted volumes) in a drop-down list; the list is
// read anew each time it drops down, so a volume mounted meanwhile appears.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget* parent);

    // Selects drive, adding it to the list when the system no longer offers it.
    void showDrive(const std::string& drive);

signals:
    void driveChosen(const std::string& drive);

protected:
    void showPopup() override;

private:
    void reload();
    std::string m_drive;
};

// A folder, its parent folders above it and its sub-folders below it, each
// indented by its depth. A double click (or Enter) on an entry chooses it.
// Typing the start of a name moves to the next entry of that name.
class FolderList : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent);

    // Lists folder; the listing is read again only when the folder changes
    // or when `reread` asks for it.
    void showFolder(const std::string& folder, bool reread = false);

    [[nodiscard]] const std::string& folder() const { return m_folder; }

    // Matches the names, not the blanks that indent them.
    void keyboardSearch(const QString& search) override;

signals:
    void folderChosen(const std::string& folder);

private:
    std::string m_folder;
    bool m_listed = false;
    QString m_typed;
    QElapsedTimer m_sinceTyped;
};

// The files of a folder that match the record's pattern. A click picks one.
class FileList : public QListWidget {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent);

    void showFolder(const std::string& folder, const std::string& pattern, bool reread = false);
    // Highlights the record's picked file when the pick or the listing has
    // changed since it was last shown; otherwise the highlight stays where
    // the user's keys moved it.
    void showPicked(const std::string& fileName);

signals:
    void filePicked(const std::string& fileName);

protected:
    // Enter picks the selected file, as a click does.
    void keyPressEvent(QKeyEvent* event) override;
    // A file's tooltip is its preview, read when first asked for.
    bool viewportEvent(QEvent* event) override;

private:
    void pick(const QListWidgetItem* item);
    std::string m_folder;
    std::string m_pattern;
    bool m_listed = false;
    std::string m_shownPick;
    bool m_pickShown = false;
};

}  // namespace wurlo::app
