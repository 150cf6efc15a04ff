#pragma once
// A Qt table model over a client dataset, with the columns of a grid's column list: it reads rows
// by index (nothing is copied, the cursor does not move) and follows the dataset's change notices,
// so a grid over 100,000 rows is shown at once and stays in step with the dataset.

#include <QAbstractTableModel>
#include <QFont>

#include "platform/dataset/client_dataset.h"
#include "platform/ui/grid_columns.h"

namespace platform::ui {

class DataSetModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The column list belongs to the caller and must outlive the model.
  DataSetModel(GridColumns& columns, QObject* parent = nullptr);
  ~DataSetModel() override;

  // The dataset of the data source; null: none (the model shows no rows).
  void setDataSet(dataset::ClientDataSet* dataSet);
  dataset::ClientDataSet* dataSet() const { return dataSet_; }
  GridColumns& columns() const { return columns_; }

  // The dataset field of a column; -1 when the dataset has no such field.
  int fieldOf(int column) const;
  // The view row of the dataset's cursor; -1 when there is none.
  int currentRow() const;
  // True while the views are being told of a change the dataset made: what they do to their own
  // current row meanwhile (Qt moves it off a removed row) must not move the dataset, whose cursor
  // is told once the change is told (currentRowChanged).
  bool tellingViews() const { return telling_; }
  // A cell of the column can be edited: the column shows a field that is not a memo or binary one.
  bool columnEditable(int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool readOnly() const { return readOnly_; }

 signals:
  // The dataset's cursor moved to this view row (-1: none).
  void currentRowChanged(int row);

 private:
  void onNotice(const dataset::ClientDataSet::Notice& notice);
  void resetAll();
  void remapColumns();
  // The dataset's row of a row the views know (they may not have been told of a change yet).
  int liveRow(int row) const;

  GridColumns& columns_;
  dataset::ClientDataSet* dataSet_ = nullptr;
  int listenerId_ = 0;
  int columnsListenerId_ = 0;
  int rows_ = 0;  // the row count the views were last told
  // Rows inserted or removed in the dataset that the views are being told of.
  struct Pending {
    int first = -1;
    int last = -1;
    bool inserted = false;
  } before_;
  std::vector<int> fields_;  // dataset field of each column
  bool readOnly_ = false;
  bool telling_ = false;
};

// The text a grid cell shows for a value of a field: the field's text, and for memo and binary
// fields only their kind, as the platform's grid shows them ("(MEMO)", lower case when empty).
std::string cellText(const dataset::ClientDataSet& dataSet, int viewRow, int field);

// The Qt colour of a stored colour value (0x00BBGGRR, or a system colour).
QColor qtColor(std::int32_t color);
// The font of a grid title.
QFont qtFont(const GridFont& font);

}  // namespace platform::ui
