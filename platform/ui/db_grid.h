#pragma once
// The data-aware grid: a table view over the client dataset of its data source, with the columns of
// its column list (field, title caption and font, width, visibility). Its current row is the
// dataset's current row, both ways; editing a cell edits the dataset; a title click is signalled
// so that the form can sort; widths and order changed with the mouse go into the column list, so a
// saved layout holds them.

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

 private:
  void init();
  void applyColumns();
  void followDataSet(int row);

  std::unique_ptr<GridColumns> ownColumns_;
  DataSetModel* model_ = nullptr;
  bool syncing_ = false;
  bool applying_ = false;
};

}  // namespace platform::ui
