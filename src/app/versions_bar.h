#pragma once

// The results table's "Versionen" view: the versions of the current model
// that lie beside it in its folder, a pair of them to compare (the newest
// two unless chosen), their previews side by side, and the changes from
// the older to the newer as rows. The comparison is the core's (compare/);
// this bar keeps the pair and its answer for the table window.

#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "table/result_table.h"

class QComboBox;
class QLabel;

namespace wurlo::app {

class VersionsBar : public QWidget {
    Q_OBJECT
public:
    explicit VersionsBar(QWidget* parent);

    // Lists the versions of `modelFile` (empty: none) and compares the
    // newest two; nothing is read again while the model stays the same,
    // unless markStale() was called.
    void showModel(const std::string& modelFile);
    void markStale() { m_stale = true; }

    [[nodiscard]] std::shared_ptr<const ResultTable> table() const { return m_table; }
    [[nodiscard]] const QString& note() const { return m_note; }
    [[nodiscard]] const std::vector<std::string>& versions() const { return m_versions; }

signals:
    // Another pair was chosen: the shown changes are out of date.
    void pairChanged();

private:
    void fillChoices();
    void compareChosen();

    QComboBox* m_older = nullptr;
    QComboBox* m_newer = nullptr;
    QLabel* m_olderPreview = nullptr;
    QLabel* m_newerPreview = nullptr;
    std::string m_modelFile;
    std::vector<std::string> m_versions;  // oldest first
    bool m_stale = true;
    std::shared_ptr<const ResultTable> m_table = std::make_shared<const ResultTable>();
    QString m_note;
};

}  // namespace wurlo::app
