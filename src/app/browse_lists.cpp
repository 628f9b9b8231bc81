#include "app/browse_lists.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <vector>

#include "app/file_preview_tip.h"
#include "app/pictures.h"
#include "app/text_conv.h"
#include "mainwindow/folder_listing.h"
#include "mainwindow/platform_folders.h"
#include "text/path_text.h"

namespace wurlo::app {

namespace {

// An entry's name or path, as the bytes the core gave (a QByteArray).
constexpr int PathRole = Qt::UserRole;

struct FolderStep {
    std::string name;  // as shown
    std::string path;  // full path of this folder
};

// The folders from the root down to folder, each with its full path. A root
// is "/" or a drive such as "C:\"; the separators of the text are kept.
std::vector<FolderStep> folderChain(const std::string& folder) {
    std::vector<FolderStep> chain;
    size_t pos = 0;
    std::string root;
    if (folder.size() >= 2 && folder[1] == ':') {
        root = folder.substr(0, 2);
        pos = 2;
        if (pos < folder.size() && isFolderSeparator(folder[pos]))
            root += folder[pos++];
        else
            root += '\\';
    } else if (!folder.empty() && isFolderSeparator(folder[0])) {
        root = std::string(1, folder[0]);
        pos = 1;
    }
    if (!root.empty()) chain.push_back({root, root});
    std::string path = root;
    const char separator = root.empty() ? '/' : (isFolderSeparator(root.back()) ? root.back() : '/');
    while (pos < folder.size()) {
        size_t end = pos;
        while (end < folder.size() && !isFolderSeparator(folder[end])) ++end;
        if (end > pos) {
            const std::string name = folder.substr(pos, end - pos);
            if (!path.empty() && !isFolderSeparator(path.back())) path += separator;
            path += name;
            chain.push_back({name, path});
        }
        pos = end + 1;
    }
    return chain;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (isFolderSeparator(folder.back())) return folder + name;
    return folder +
           (folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos ? '\\' : '/') +
           name;
}

QListWidgetItem* folderItem(const FolderStep& step, int depth, const QIcon& icon) {
    auto* item = new QListWidgetItem(icon, QString(depth * 2, QLatin1Char(' ')) + toQtDisplay(step.name));
    item->setData(PathRole, toBytes(step.path));
    return item;
}

}  // namespace

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::activated, this,
            [this](int index) { emit driveChosen(fromBytes(itemData(index).toByteArray())); });
}

void DriveList::reload() {
    const QSignalBlocker quiet(this);
    clear();
    for (const std::string& drive : listDrives()) addItem(toQtDisplay(drive), toBytes(drive));
    if (!m_drive.empty() && findData(toBytes(m_drive)) < 0) addItem(toQtDisplay(m_drive), toBytes(m_drive));
    setCurrentIndex(findData(toBytes(m_drive)));
}

void DriveList::showDrive(const std::string& drive) {
    // The list may show a drive the user picked and the record refused; the
    // record's drive is what counts, so compare with what is shown.
    if (drive == m_drive && count() > 0 && currentData().toByteArray() == toBytes(drive)) return;
    m_drive = drive;
    reload();
}

void DriveList::showPopup() {
    reload();
    QComboBox::showPopup();
}

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        emit folderChosen(fromBytes(item->data(PathRole).toByteArray()));
    });
}

void FolderList::showFolder(const std::string& folder, bool reread) {
    if (m_listed && folder == m_folder && !reread) return;
    m_folder = folder;
    m_listed = true;
    const QSignalBlocker quiet(this);
    clear();
    const QIcon open = QIcon::fromTheme(QStringLiteral("folder-open"), folderIcon());
    const QIcon closed = folderIcon();
    const std::vector<FolderStep> chain = folderChain(folder);
    int depth = 0;
    for (const FolderStep& step : chain) addItem(folderItem(step, depth++, open));
    QListWidgetItem* current = count() > 0 ? item(count() - 1) : nullptr;
    const std::string base = chain.empty() ? folder : chain.back().path;
    for (const std::string& name : listSubfolders(folder))
        addItem(folderItem({name, joinPath(base, name)}, depth, closed));
    if (current) {
        setCurrentItem(current);
        scrollToItem(current);
    }
}

void FolderList::keyboardSearch(const QString& search) {
    if (search.isEmpty() || count() == 0) return;
    // Keys typed in quick succession make one name, as in every list.
    const bool goingOn =
        m_sinceTyped.isValid() && m_sinceTyped.elapsed() < QApplication::keyboardInputInterval();
    m_typed = goingOn ? m_typed + search : search;
    m_sinceTyped.start();
    // A name that goes on is looked for from the current entry, a new one
    // from the entry after it, so that one letter steps through its names.
    const int current = std::max(currentRow(), 0);
    const int from = goingOn ? current : current + 1;
    for (int step = 0; step < count(); ++step) {
        QListWidgetItem* candidate = item((from + step) % count());
        if (candidate->text().trimmed().startsWith(m_typed, Qt::CaseInsensitive)) {
            setCurrentItem(candidate);
            scrollToItem(candidate);
            return;
        }
    }
}

FileList::FileList(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { pick(item); });
}

void FileList::pick(const QListWidgetItem* item) {
    emit filePicked(fromBytes(item->data(PathRole).toByteArray()));
}

void FileList::showFolder(const std::string& folder, const std::string& pattern, bool reread) {
    if (m_listed && folder == m_folder && pattern == m_pattern && !reread) return;
    m_folder = folder;
    m_pattern = pattern;
    m_listed = true;
    m_pickShown = false;
    const QSignalBlocker quiet(this);
    clear();
    for (const std::string& name : listMatchingFiles(folder, pattern)) {
        auto* item = new QListWidgetItem(toQtDisplay(name));
        item->setData(PathRole, toBytes(name));
        addItem(item);
    }
}

void FileList::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        pick(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

bool FileList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        QListWidgetItem* item = itemAt(static_cast<QHelpEvent*>(event)->pos());
        if (item && item->toolTip().isEmpty())
            item->setToolTip(
                previewToolTip(joinPath(m_folder, fromBytes(item->data(PathRole).toByteArray()))));
    }
    return QListWidget::viewportEvent(event);
}

void FileList::showPicked(const std::string& fileName) {
    // The clock shows the record every second; moving the highlight each time
    // would take the keyboard's choice away before Enter picks it.
    if (m_pickShown && fileName == m_shownPick) return;
    m_pickShown = true;
    m_shownPick = fileName;
    const QSignalBlocker quiet(this);
    // By the bytes: two names can read alike ("\xE4" and "\xC3\xA4" both as "ä").
    const QByteArray wanted = toBytes(fileName);
    QListWidgetItem* found = nullptr;
    for (int row = 0; row < count() && !found; ++row)
        if (item(row)->data(PathRole).toByteArray() == wanted) found = item(row);
    if (!found)
        setCurrentRow(-1);
    else if (currentItem() != found)
        setCurrentItem(found);
}

}  // namespace wurlo::app
