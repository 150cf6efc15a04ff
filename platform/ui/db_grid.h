#pragma once
// The data-aware grid: a table view over the client dataset of its data source, with the columns of
// its column list (field, title caption and font, width, visibility). Its current row is the
// dataset's current row, both ways; editing a cell edits the dataset; a title click is signalled
// so that the form can sort; widths and order changed with the mouse go into the column list, so a
// saved layout holds them.
//
// The dataset's cursor is the one the grid shows: a click or a key asks the dataset to move, then
// the grid's current cell, its highlight and its indicator go where the dataset's cursor is (a post
// may have moved the rows meanwhile, or refused the move). While the dataset tells the grid of a
// change, nothing the grid does moves the dataset.
//
// Keys, as the platform's grid has them, unless the grid is read-only:
//   Insert       a new row before the current one
//   Down         on the last row: a new row after it (not when that row is itself an untouched new row)
//   Up           on an untouched new row at the end: drops it
//   Ctrl+Delete  asks "Excluir a linha selecionada?" (default No), then deletes the current row
//   Esc          in a cell being typed: drops what was typed (and the pending row when nothing was);
//                otherwise cancels the pending edit or new row
//   a text       opens the cell with it and puts the row in edit; in an empty grid, in a new row,
//                in its first column that can be typed into
//   Tab          the next cell; never round from the last cell to the first (Shift+Tab: back)
// A numeric column takes only what its field can hold (see FieldValidator).
// Leaving a row posts it. A text that the field cannot take is shown in the error box; the cell
// keeps it and the row stays in edit.

#include <QAbstractItemDelegate>
#include <QTableView>
#include <memory>

#include "platform/dataset/client_dataset.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/grid_columns.h"

namespace platform::ui {

class DbGrid : public QTableView {
  Q_OBJECT

 public:
  // A grid with its own column list: designed columns, or none to show one column per field.
  explicit DbGrid(std::vector<GridColumn> designed = {}, QWidget* parent = nullptr);
  // A grid showing a column list that lives elsewhere (an editor core's totalizers).
  explicit DbGrid(GridColumns& columns, QWidget* parent = nullptr);
  ~DbGrid() override;

  // Binds the grid to a dataset, as pointing its data source at one; null unbinds it.
  void setDataSet(dataset::ClientDataSet* dataSet);
  dataset::ClientDataSet* dataSet() const { return model_->dataSet(); }
  GridColumns& columns() const { return model_->columns(); }
  DataSetModel& model() const { return *model_; }

  // The indicator column at the left that marks the current row.
  void setIndicator(bool shown);

  // The width a column has when neither the design nor a layout gave it one.
  int defaultWidth(int column) const;

 signals:
  void titleClicked(int column);
  // A click on a data cell, after its row became the current row.
  void cellClicked(int row, int column);

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void keyPressEvent(QKeyEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void commitData(QWidget* editor) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;

 private:
  class CellDelegate;

  void init();
  void applyColumns();
  // Puts the current cell, its highlight and the indicator on the dataset's current row.
  void showCurrentRow();
  int shownColumn() const;
  int firstEditableColumn() const;
  bool editable() const;
  // The keys that make, delete and cancel rows; false for any other key.
  bool rowKey(const QKeyEvent& event);
  // Writes the text of an open cell editor and closes it; false when the field refused it.
  bool commitEditor();
  // The pending new row has nothing set, nor anything typed into its cell.
  bool untouchedNewRow() const;
  bool onLastRow() const;
  void insertRow();
  void appendRow();
  void deleteRow();
  void editRow();
  void cancelRow();

  std::unique_ptr<GridColumns> ownColumns_;
  DataSetModel* model_ = nullptr;
  CellDelegate* delegate_ = nullptr;
  int column_ = -1;  // the column of the current cell, kept while the grid has no rows
  bool syncing_ = false;
  bool applying_ = false;
  bool holdEditor_ = false;  // a box is shown: a cell being typed neither writes nor closes
};

}  // namespace platform::ui
