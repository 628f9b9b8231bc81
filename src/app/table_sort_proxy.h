#pragma once

// The rows of a ResultTableModel as the table window shows them: narrowed
// to those holding the filter text in any cell (without regard to case),
// and sorted by one column or in the table's own order. Numbers sort by
// value and before texts, texts in natural order (x.prt.9 before x.prt.10),
// empty cells last; rows that compare equal keep the table's order.

#include <QSortFilterProxyModel>
#include <QString>

namespace wurlo::app {

class ResultTableModel;

class TableSortProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TableSortProxy(ResultTableModel* source, QObject* parent = nullptr);

    void setFilterText(const QString& text);
    [[nodiscard]] const QString& filterText() const { return m_filter; }

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    [[nodiscard]] bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    ResultTableModel* m_source;
    QString m_filter;
};

}  // namespace wurlo::app
