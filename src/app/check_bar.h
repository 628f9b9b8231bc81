#pragma once

// The results table's "Prüfung" view: the rules file it checks with (from
// the settings key "Regeldatei", or chosen with its button) and the
// findings of the current model and the last folder run's files against
// it, errors marked. The checks are the core's (rules/); this bar only
// keeps the file and the findings for the table window.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/result_table_model.h"
#include "table/result_table.h"

class QLineEdit;

namespace wurlo {
class SettingsStore;
}

namespace wurlo::app {

class CheckBar : public QWidget {
    Q_OBJECT
public:
    // Asks for an existing file: caption, start, filter; empty cancels.
    using FileChooser = std::function<QString(const QString&, const QString&, const QString&)>;

    // store may be null; it must outlive the bar.
    CheckBar(SettingsStore* store, FileChooser chooser, QWidget* parent);

    void setRulesFile(const std::string& path);
    [[nodiscard]] const std::string& rulesFile() const { return m_rulesFile; }
    void chooseRulesFile();

    // Checks the files against the rules, unless the same files were
    // checked with the same rules file already and nothing was read anew
    // since (markStale).
    void check(const std::vector<std::string>& files);
    // A model or a folder run was read again: its files may have changed.
    void markStale() { m_stale = true; }
    [[nodiscard]] std::shared_ptr<const ResultTable> table() const { return m_table; }
    [[nodiscard]] const std::vector<RowLook>& looks() const { return m_looks; }
    [[nodiscard]] const QString& note() const { return m_note; }

signals:
    // A new rules file was set: the shown findings are out of date.
    void rulesFileChanged();

private:
    SettingsStore* m_store;
    FileChooser m_choose;
    QLineEdit* m_line = nullptr;
    std::string m_rulesFile;
    std::vector<std::string> m_checkedFiles;
    bool m_stale = true;
    std::shared_ptr<const ResultTable> m_table = std::make_shared<const ResultTable>();
    std::vector<RowLook> m_looks;
    QString m_note;
};

}  // namespace wurlo::app
