#pragma once

// The rows of a ResultTableModel as the table window shows them: narrowed
// to those holding the filter text in any cell (without regard to case),
// and sorted by one column or in the table's own order. Numbers sort by
// value and before texts, texts in natural order (x.prt.9 before x.prt.10),
// empty cells last; rows that compare equal keep the table's order.

#include <QCollator>
#include <QSortFilterProxyModel>
#include <QString>
#include <vector>

namespace wurlo::app {

class ResultTableModel;

class TableSortProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TableSortProxy(ResultTableModel* source, QObject* parent = nullptr);

    void setFilterText(const QString& text);
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    [[nodiscard]] const QString& filterText() const { return m_filter; }

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    [[nodiscard]] bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    ResultTableModel* m_source;
    QString m_filter;
    QCollator m_collator;
    // The sort keys of the sorted column's texts, one per source row, made
    // once per sort so that comparing two rows costs no conversion.
    std::vector<QCollatorSortKey> m_keys;
};

}  // namespace wurlo::app
