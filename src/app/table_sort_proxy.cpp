#include "app/table_sort_proxy.h"

#include "app/result_table_model.h"
#include "app/text_conv.h"

namespace wurlo::app {

namespace {

// -1 an empty cell of a tree's head (the top assembly has no position and
// comes first), 0 numbers, 1 texts, 2 empty cells.
int rank(const TableCell& cell, bool treeHead) {
    if (cell.kind == TableCell::Kind::Number) return 0;
    if (!cell.text.empty()) return 1;
    return treeHead ? -1 : 2;
}

}  // namespace

TableSortProxy::TableSortProxy(ResultTableModel* source, QObject* parent)
    : QSortFilterProxyModel(parent),
      m_source(source),
      m_collator(QLocale(QLocale::German, QLocale::Germany)) {
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(true);
    setSourceModel(source);
    // The table changes only as a whole; rows are sorted when asked.
    setDynamicSortFilter(false);
}

void TableSortProxy::setFilterText(const QString& text) {
    if (text == m_filter) return;
    m_filter = text;
    invalidateFilter();
}

void TableSortProxy::sort(int column, Qt::SortOrder order) {
    m_keys.clear();
    if (column >= 0) {
        const int rows = m_source->rowCount();
        m_keys.reserve(static_cast<std::size_t>(rows));
        for (int row = 0; row < rows; ++row)
            m_keys.push_back(m_collator.sortKey(toQtDisplay(m_source->cell(row, column).text)));
    }
    QSortFilterProxyModel::sort(column, order);
    m_keys.clear();
}

bool TableSortProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (m_filter.isEmpty()) return true;
    const int columns = m_source->columnCount();
    for (int column = 0; column < columns; ++column)
        if (toQtDisplay(m_source->cell(sourceRow, column).text).contains(m_filter, Qt::CaseInsensitive))
            return true;
    return false;
}

bool TableSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const TableCell& a = m_source->cell(left.row(), left.column());
    const TableCell& b = m_source->cell(right.row(), right.column());
    const int rankA = rank(a, m_source->isTreeHead(left.row()));
    const int rankB = rank(b, m_source->isTreeHead(right.row()));
    if (rankA != rankB) return rankA < rankB;
    if (rankA == 0) return a.number < b.number;
    const auto l = static_cast<std::size_t>(left.row());
    const auto r = static_cast<std::size_t>(right.row());
    if (l < m_keys.size() && r < m_keys.size()) return m_keys[l].compare(m_keys[r]) < 0;
    return m_collator.compare(toQtDisplay(a.text), toQtDisplay(b.text)) < 0;
}

}  // namespace wurlo::app
