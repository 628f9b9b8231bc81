#pragma once

// A core ResultTable as a Qt item model for the table window: every cell's
// text for display, numbers right-aligned. Rows may carry a look of their
// own (an indentation of one column, a mark for a row with a problem),
// which only changes how they are shown, never their text.

#include <QAbstractTableModel>
#include <QPixmap>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "table/result_table.h"

namespace wurlo::app {

struct RowLook {
    int indent = 0;       // steps the indented column is indented by
    bool marked = false;  // shown on a warning colour
    std::string tip;      // UTF-8; the tooltip of every cell of the row
};

class ResultTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The table is shared with whoever made it, so that a large table is
    // not copied for each view; looks is empty or has one entry per row.
    void setTable(std::shared_ptr<const ResultTable> table, std::vector<RowLook> looks = {},
                  int indentedColumn = 0);
    // A picture in front of each row's text in `column` (a preview), asked
    // for only when the row is painted; cleared by setTable.
    void setDecoration(int column, std::function<QPixmap(int row)> pictureOfRow);

    [[nodiscard]] const ResultTable& table() const { return *m_table; }
    [[nodiscard]] const TableCell& cell(int row, int column) const;
    // The first row of a table shown with row looks is the head of a tree
    // (the assembly of a bill); its empty cells are no missing values.
    [[nodiscard]] bool isTreeHead(int row) const { return row == 0 && !m_looks.empty(); }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<const ResultTable> m_table = std::make_shared<ResultTable>();
    std::vector<RowLook> m_looks;
    int m_indentedColumn = 0;
    int m_decoratedColumn = -1;
    std::function<QPixmap(int row)> m_pictureOfRow;
};

}  // namespace wurlo::app
