#include "platform/ui/db_grid.h"

#include <QHeaderView>
#include <algorithm>

#include "platform/ui/error_box.h"

namespace platform::ui {

using dataset::FieldKind;

DbGrid::DbGrid(std::vector<GridColumn> designed, QWidget* parent)
    : QTableView(parent), ownColumns_(std::make_unique<GridColumns>(std::move(designed))) {
  model_ = new DataSetModel(*ownColumns_, this);
  init();
}

DbGrid::DbGrid(GridColumns& columns, QWidget* parent) : QTableView(parent) {
  model_ = new DataSetModel(columns, this);
  init();
}

DbGrid::~DbGrid() {
  // The model listens to the column list, which may be this grid's own: let it go first.
  delete model_;
  model_ = nullptr;
}

void DbGrid::init() {
  setModel(model_);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setWordWrap(false);
  QHeaderView* header = horizontalHeader();
  header->setSectionsClickable(true);
  header->setSectionsMovable(true);
  header->setHighlightSections(false);
  header->setSortIndicatorShown(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setMinimumSectionSize(8);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 5);
  verticalHeader()->setFixedWidth(14);
  verticalHeader()->setDefaultAlignment(Qt::AlignCenter);

  connect(header, &QHeaderView::sectionClicked, this, [this](int column) { emit titleClicked(column); });
  connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    if (!applying_ && column < columns().count()) columns().setWidth(column, width);
  });
  connect(header, &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
    if (applying_) return;
    // The column list holds the order; the header shows it as it is, unmoved.
    applying_ = true;
    horizontalHeader()->moveSection(to, from);
    applying_ = false;
    columns().move(from, to);
  });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { applyColumns(); });
  connect(model_, &DataSetModel::currentRowChanged, this, [this](int row) { followDataSet(row); });
  connect(this, &QAbstractItemView::clicked, this,
          [this](const QModelIndex& index) { emit cellClicked(index.row(), index.column()); });
  applyColumns();
}

void DbGrid::setDataSet(dataset::ClientDataSet* dataSet) {
  model_->setDataSet(dataSet);
}

void DbGrid::setIndicator(bool shown) {
  verticalHeader()->setVisible(shown);
}

int DbGrid::defaultWidth(int column) const {
  const int field = model_->fieldOf(column);
  const int charWidth = fontMetrics().averageCharWidth();
  int chars = 10;
  if (field >= 0) {
    const auto& def = model_->dataSet()->fieldDefs()[static_cast<std::size_t>(field)];
    switch (def.kind) {
      case FieldKind::Smallint:
        chars = 6;
        break;
      case FieldKind::Integer:
        chars = 11;
        break;
      case FieldKind::String:
        chars = def.size > 0 ? def.size : 20;
        break;
      case FieldKind::Date:
        chars = 10;
        break;
      case FieldKind::DateTime:
        chars = 18;
        break;
      default:
        chars = 14;
        break;
    }
  }
  // Long texts would make a column wider than any window.
  chars = std::clamp(chars, 4, 40);
  const int title =
      fontMetrics().horizontalAdvance(model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
  return std::max(chars * charWidth, title) + 8;
}

void DbGrid::applyColumns() {
  applying_ = true;
  GridColumns& list = columns();
  for (int i = 0; i < model_->columnCount(); ++i) {
    const GridColumn& column = list.at(i);
    setColumnHidden(i, !column.visible);
    setColumnWidth(i, column.width ? *column.width : defaultWidth(i));
  }
  applying_ = false;
  followDataSet(model_->currentRow());
}

// The dataset's cursor moved: the grid's current row follows it.
void DbGrid::followDataSet(int row) {
  if (syncing_) return;
  syncing_ = true;
  if (row < 0) {
    selectionModel()->clearCurrentIndex();
  } else if (currentIndex().row() != row) {
    const int column = std::max(0, currentIndex().column());
    if (column < model_->columnCount()) setCurrentIndex(model_->index(row, column));
  }
  syncing_ = false;
}

// The grid's current row moved (click, keys): the dataset's cursor follows it.
void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (syncing_ || !current.isValid() || model_->dataSet() == nullptr) return;
  if (current.row() == model_->currentRow()) return;
  syncing_ = true;
  guarded([&] { model_->dataSet()->moveToViewRow(current.row()); });
  syncing_ = false;
  // Posting may have moved or hidden the row: show where the cursor really is.
  followDataSet(model_->currentRow());
}

}  // namespace platform::ui
