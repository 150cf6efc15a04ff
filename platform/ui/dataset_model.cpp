/*
 * Adapts a client dataset to a Qt table. Cells are read from the dataset by view row and field
 * index on each request. Columns come from a grid column list mapped to field indices. The
 * dataset's notices become Qt insert, remove, change and reset signals, bracketed by telling_ so
 * the grid can ignore the current-cell moves Qt makes meanwhile. currentRowChanged is emitted only
 * after telling_ is cleared, and edits go back through setData.
 */
#include "platform/ui/dataset_model.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <algorithm>
#include <exception>

#include "platform/ui/error_box.h"
#include "platform/ui/text_codec.h"

namespace platform::ui {

using dataset::ClientDataSet;
using dataset::FieldKind;

// Memo and blob cells show only their kind: upper case when the field holds a value, lower case
// when it holds std::monostate. Other kinds show the dataset's text.
std::string cellText(const ClientDataSet& dataSet, int viewRow, int field) {
  const FieldKind kind = dataSet.fieldDefs()[static_cast<std::size_t>(field)].kind;
  if (kind == FieldKind::Memo || kind == FieldKind::Blob) {
    const bool empty = std::holds_alternative<std::monostate>(dataSet.valueAt(viewRow, field));
    if (kind == FieldKind::Memo) return empty ? "(memo)" : "(MEMO)";
    return empty ? "(blob)" : "(BLOB)";
  }
  return dataSet.textAt(viewRow, field);
}

QColor qtColor(std::int32_t color) {
  const auto value = static_cast<std::uint32_t>(color);
  // A high byte of 0x80 marks a system colour whose low byte picks a palette role, with WindowText
  // for any unlisted one. Otherwise the low three bytes are red, green and blue, so 0x000000FF
  // gives red.
  if ((value & 0xFF000000u) == 0x80000000u) {
    const QPalette palette = QApplication::palette();
    switch (value & 0xFF) {
      case 5:
        return palette.color(QPalette::Base);
      case 13:
        return palette.color(QPalette::Highlight);
      case 14:
        return palette.color(QPalette::HighlightedText);
      case 15:
        return palette.color(QPalette::Button);
      case 17:
        return palette.color(QPalette::Disabled, QPalette::Text);
      case 18:
        return palette.color(QPalette::ButtonText);
      default:
        return palette.color(QPalette::WindowText);
    }
  }
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

QFont qtFont(const GridFont& font) {
  QFont f(fromWindows1252(font.name));
  // A negative height is the character height in pixels; a positive one includes the leading.
  const int pixels = font.height < 0 ? -font.height : std::max(1, font.height * 4 / 5);
  if (pixels > 0) f.setPixelSize(pixels);
  for (const std::string& element : font.style) {
    if (element == "fsBold") f.setBold(true);
    if (element == "fsItalic") f.setItalic(true);
    if (element == "fsUnderline") f.setUnderline(true);
    if (element == "fsStrikeOut") f.setStrikeOut(true);
  }
  return f;
}

DataSetModel::DataSetModel(GridColumns& columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns) {
  // Any change to the column list rebuilds the column map and resets the views. The destructor
  // removes this listener, since the lambda holds this.
  columnsListenerId_ = columns_.addListener([this] { resetAll(); });
  // An unbound grid shows its designed columns' titles.
  remapColumns();
}

DataSetModel::~DataSetModel() {
  columns_.removeListener(columnsListenerId_);
  if (dataSet_ != nullptr) dataSet_->removeListener(listenerId_);
}

void DataSetModel::setDataSet(ClientDataSet* dataSet) {
  // Rebinding to the same dataset resets nothing. The old dataset's listener goes before the
  // pointer changes, so only the bound dataset calls onNotice.
  if (dataSet_ == dataSet) return;
  if (dataSet_ != nullptr) dataSet_->removeListener(listenerId_);
  dataSet_ = dataSet;
  if (dataSet_ != nullptr)
    listenerId_ = dataSet_->addListener([this](const ClientDataSet::Notice& notice) { onNotice(notice); });
  // The column list follows the binding (a grid without designed columns shows the new fields).
  columns_.setDataSet(dataSet);
  resetAll();
}

void DataSetModel::remapColumns() {
  fields_.clear();
  for (const GridColumn& column : columns_.columns()) {
    // Unknown field names, or every column when unbound, map to -1. data, flags and setData treat
    // -1 as an empty, read-only cell.
    const dataset::Field* field = dataSet_ ? dataSet_->findField(column.fieldName) : nullptr;
    fields_.push_back(field ? field->index() : -1);
  }
}

void DataSetModel::resetAll() {
  // telling_ spans the reset so the grid ignores Qt's current-cell moves during it. An inactive or
  // missing dataset counts as zero rows.
  telling_ = true;
  beginResetModel();
  remapColumns();
  rows_ = dataSet_ != nullptr && dataSet_->active() ? dataSet_->rowCount() : 0;
  endResetModel();
  telling_ = false;
  emit currentRowChanged(currentRow());
}

void DataSetModel::onNotice(const ClientDataSet::Notice& notice) {
  using Kind = ClientDataSet::Notice::Kind;
  telling_ = true;
  switch (notice.kind) {
    case Kind::RowsInserted:
      // The dataset has already changed: until the views are told, rows are read where they were.
      before_ = {notice.first, notice.last, true};
      beginInsertRows({}, notice.first, notice.last);
      rows_ += notice.last - notice.first + 1;
      before_ = {};
      endInsertRows();
      break;
    case Kind::RowsRemoved:
      // During removal a view row inside the removed range reads as missing, and rows after it
      // move up by the count.
      before_ = {notice.first, notice.last, false};
      beginRemoveRows({}, notice.first, notice.last);
      rows_ -= notice.last - notice.first + 1;
      before_ = {};
      endRemoveRows();
      break;
    case Kind::RowsChanged:
      emit dataChanged(index(notice.first, 0), index(notice.last, std::max(0, columnCount() - 1)));
      break;
    case Kind::CurrentChanged:
    case Kind::StateChanged:
      // Only the vertical header changes, since it draws the indicator from the current row and
      // the dataset's state.
      if (rows_ > 0) emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
      break;
    case Kind::Reset:
      // Returns before the common tail, which resetAll has already done.
      resetAll();  // tells the views, then the cursor, itself
      return;
  }
  telling_ = false;
  emit currentRowChanged(currentRow());
}

int DataSetModel::fieldOf(int column) const {
  return column >= 0 && column < static_cast<int>(fields_.size()) ? fields_[static_cast<std::size_t>(column)]
                                                                  : -1;
}

int DataSetModel::currentRow() const {
  return dataSet_ != nullptr && dataSet_->active() ? dataSet_->currentViewRow() : -1;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

int DataSetModel::liveRow(int row) const {
  if (before_.first < 0) return row;
  const int count = before_.last - before_.first + 1;
  if (before_.inserted) return row >= before_.first ? row + count : row;
  // For example, with rows 2..4 removed, view row 3 gives -1 and view row 6 gives dataset row 3.
  if (row >= before_.first && row <= before_.last) return -1;  // gone already
  return row > before_.last ? row - count : row;
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  const int field = fieldOf(index.column());
  const int row = liveRow(index.row());
  // Checking against the dataset's own count covers rows the views know but the dataset no longer
  // has.
  if (field < 0 || row < 0 || dataSet_ == nullptr || !dataSet_->active() || row >= dataSet_->rowCount())
    return {};
  try {
    if (role == Qt::EditRole) return fromWindows1252(dataSet_->textAt(row, field));
    return fromWindows1252(cellText(*dataSet_, row, field));
  } catch (const std::exception&) {
    return {};
  }
}

bool DataSetModel::columnEditable(int column) const {
  const int field = fieldOf(column);
  if (readOnly_ || field < 0) return false;
  // A non-negative field index only comes from a remap made while dataSet_ was set, so dataSet_ is
  // used here unchecked.
  const FieldKind kind = dataSet_->fieldDefs()[static_cast<std::size_t>(field)].kind;
  return kind != FieldKind::Memo && kind != FieldKind::Blob;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (columnEditable(index.column())) flags |= Qt::ItemIsEditable;
  return flags;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole) return false;
  const int field = fieldOf(index.column());
  if (field < 0 || dataSet_ == nullptr) return false;
  // As the platform's grid: the edited row becomes current, the dataset goes into edit mode and the
  // text is written through the field; the row is posted when the grid leaves it.
  return guarded([&] {
    if (dataSet_->currentViewRow() != index.row()) dataSet_->moveToViewRow(index.row());
    dataSet_->edit();
    dataSet_->field(field).setString(toWindows1252(value.toString()));
  });
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    if (role != Qt::DisplayRole) return {};
    // Only the current row gets an indicator. currentRow is -1 without an active dataset, so
    // dataSet_ is read only when set.
    if (section != currentRow()) return QString();
    // The indicator: the current row, and whether it is being edited or is a new row.
    switch (dataSet_->state()) {
      case ClientDataSet::State::Insert:
        return QStringLiteral("*");
      case ClientDataSet::State::Edit:
        return QStringLiteral("I");
      default:
        return QStringLiteral("\u25B6");
    }
  }
  if (section < 0 || section >= columns_.count()) return {};
  const GridColumn& column = columns_.at(section);
  switch (role) {
    case Qt::DisplayRole:
      return fromWindows1252(column.caption());
    case Qt::ForegroundRole:
      return qtColor(column.titleFont.color);
    case Qt::FontRole:
      return qtFont(column.titleFont);
    default:
      return {};
  }
}

}  // namespace platform::ui
