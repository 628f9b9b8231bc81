#include "app/result_table_model.h"

#include <QBrush>
#include <QColor>

#include "app/text_conv.h"

namespace wurlo::app {

namespace {

const TableCell& emptyCell() {
    static const TableCell cell;
    return cell;
}

}  // namespace

void ResultTableModel::setTable(std::shared_ptr<const ResultTable> table, std::vector<RowLook> looks,
                                int indentedColumn) {
    beginResetModel();
    m_indentedColumn = indentedColumn;
    m_table = table ? std::move(table) : std::make_shared<ResultTable>();
    m_looks = looks.size() == m_table->rows.size() ? std::move(looks) : std::vector<RowLook>{};
    m_decoratedColumn = -1;
    m_pictureOfRow = nullptr;
    endResetModel();
}

void ResultTableModel::setDecoration(int column, std::function<QPixmap(int row)> pictureOfRow) {
    m_decoratedColumn = column;
    m_pictureOfRow = std::move(pictureOfRow);
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DecorationRole});
}

const TableCell& ResultTableModel::cell(int row, int column) const {
    if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= m_table->rows.size()) return emptyCell();
    const auto& cells = m_table->rows[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)]
                                                           : emptyCell();
}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_table->rows.size());
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_table->header.size());
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const TableCell& c = cell(index.row(), index.column());
    static const RowLook plain;
    const RowLook& look = m_looks.empty() ? plain : m_looks[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole: {
            // File names may hold any bytes; they are shown readably.
            QString text = toQtDisplay(c.text);
            if (index.column() == m_indentedColumn && look.indent > 0)
                text.prepend(QString(look.indent * 4, QLatin1Char(' ')));
            return text;
        }
        case Qt::ToolTipRole:
            if (!look.tip.empty()) return toQt(look.tip);
            return c.text.size() > 40 ? QVariant(toQtDisplay(c.text)) : QVariant();
        case Qt::TextAlignmentRole:
            return c.kind == TableCell::Kind::Number ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                     : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::DecorationRole:
            if (index.column() == m_decoratedColumn && m_pictureOfRow) {
                const QPixmap picture = m_pictureOfRow(index.row());
                if (!picture.isNull()) return picture;
            }
            return {};
        case Qt::BackgroundRole:
            return look.marked ? QVariant(QBrush(QColor(255, 224, 192))) : QVariant();
        default:
            break;
    }
    return {};
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || static_cast<std::size_t>(section) >= m_table->header.size()) return {};
    return toQtDisplay(m_table->header[static_cast<std::size_t>(section)]);
}

}  // namespace wurlo::app
