#include "platform/ui/db_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPointer>
#include <QStyledItemDelegate>
#include <algorithm>
#include <optional>

#include "platform/ui/error_box.h"
#include "platform/ui/field_validator.h"
#include "platform/ui/message_box.h"

namespace platform::ui {

using dataset::ClientDataSet;
using dataset::FieldKind;

// The grid's cell editors (one open at a time): the grid hears their keys for rows, and learns
// whether the field took the text. A text the field refused is not written again while it stays
// as it is, so its error box is shown once.
class DbGrid::CellDelegate : public QStyledItemDelegate {
 public:
  explicit CellDelegate(DbGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor != nullptr) {
      editor->installEventFilter(grid_);
      if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // The first key typed puts the row in edit, as the platform's grid does.
        connect(line, &QLineEdit::textEdited, grid_, [grid = grid_] { grid->editRow(); });
        // A numeric field takes only what it can hold.
        const int field = grid_->model().fieldOf(index.column());
        if (field >= 0) {
          if (auto validator =
                  FieldValidator::forField(grid_->dataSet()->fieldDefs()[static_cast<std::size_t>(field)])) {
            validator->setParent(line);  // the line edit does not own what it is given
            line->setValidator(validator.release());
          }
        }
      }
      editor_ = editor;
      index_ = index;
      refused_.reset();
    }
    return editor;
  }

  void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
    if (editor == editor_) {
      editor_ = nullptr;
      refused_.reset();
    }
    QStyledItemDelegate::destroyEditor(editor, index);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    const QVariant value = valueOf(editor);
    if (refused_ && *refused_ == value) return;
    if (model->setData(index, value, Qt::EditRole))
      refused_.reset();
    else
      refused_ = value;
  }

  // The open editor; null when none is open.
  QWidget* editor() const { return editor_; }
  // The open editor holds a text its field refused.
  bool refused() const { return editor_ != nullptr && refused_.has_value(); }
  // The open editor's text differs from its field's.
  bool changed() const { return editor_ != nullptr && valueOf(editor_) != index_.data(Qt::EditRole); }

 private:
  static QVariant valueOf(QWidget* editor) { return editor->metaObject()->userProperty().read(editor); }

  DbGrid* grid_;
  mutable QPointer<QWidget> editor_;
  mutable QPersistentModelIndex index_;
  mutable std::optional<QVariant> refused_;
};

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
  delegate_ = new CellDelegate(this);
  setItemDelegate(delegate_);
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
  connect(model_, &DataSetModel::currentRowChanged, this, [this] { showCurrentRow(); });
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    // A click whose row could not become current (its field refused a text) is no click on it.
    if (index.row() == model_->currentRow()) emit cellClicked(index.row(), index.column());
  });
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
  showCurrentRow();
}

int DbGrid::shownColumn() const {
  const int count = model_->columnCount();
  if (column_ >= 0 && column_ < count && !isColumnHidden(column_)) return column_;
  for (int c = 0; c < count; ++c)
    if (!isColumnHidden(c)) return c;
  return count > 0 ? 0 : -1;
}

void DbGrid::showCurrentRow() {
  if (syncing_) return;
  syncing_ = true;
  const int row = model_->currentRow();
  const int column = shownColumn();
  if (row < 0 || row >= model_->rowCount() || column < 0) {
    selectionModel()->clear();
  } else {
    const QModelIndex cell = model_->index(row, column);
    if (currentIndex() != cell) setCurrentIndex(cell);
    selectionModel()->select(cell, QItemSelectionModel::ClearAndSelect);
  }
  syncing_ = false;
}

// The grid's current cell moved (click, keys): the grid asks the dataset to move there, then shows
// where the dataset's cursor is.
void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  if (syncing_ || model_->tellingViews() || model_->dataSet() == nullptr) {
    // Being put where the dataset is, or Qt leaving a row the dataset has removed.
    QTableView::currentChanged(current, previous);
    return;
  }
  syncing_ = true;
  QTableView::currentChanged(current, previous);  // writes and closes the editor of the cell left
  if (!delegate_->refused() && current.isValid()) {
    column_ = current.column();
    if (current.row() != model_->currentRow())
      guarded([&] { model_->dataSet()->moveToViewRow(current.row()); });
  }
  syncing_ = false;
  showCurrentRow();
}

// Whatever Qt would highlight under the mouse, the highlight is the current cell: a post may have
// moved the rows between the press and the highlight.
void DbGrid::setSelection(const QRect&, QItemSelectionModel::SelectionFlags) {
  if (currentIndex().isValid()) selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
}

void DbGrid::commitData(QWidget* editor) {
  if (holdEditor_) return;
  QTableView::commitData(editor);
  // The error box took the focus; the text stays to be mended.
  if (delegate_->refused()) editor->setFocus();
}

void DbGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  if (holdEditor_) return;
  const bool revert = hint == QAbstractItemDelegate::RevertModelCache;
  // A refused text stays in its cell until it is mended or dropped with Esc.
  if (delegate_->refused() && !revert) return;
  // Esc in a cell where nothing was typed cancels the row, as Esc outside a cell does.
  const bool cancels = revert && !delegate_->changed();
  // The grid takes the editor's focus, also while its window is not active (Qt hands it on only
  // when the editor has the focus now; after a box, the window may not be active yet).
  const bool hadFocus = window()->focusWidget() == editor;
  QTableView::closeEditor(editor, hint);
  // Tab opens the next cell's editor, which keeps the focus.
  if (hadFocus && delegate_->editor() == nullptr) setFocus();
  if (cancels) cancelRow();
}

bool DbGrid::commitEditor() {
  QWidget* editor = delegate_->editor();
  if (editor == nullptr) return true;
  commitData(editor);
  if (delegate_->refused()) return false;
  closeEditor(editor, QAbstractItemDelegate::NoHint);
  return true;
}

bool DbGrid::editable() const {
  const ClientDataSet* ds = model_->dataSet();
  return ds != nullptr && ds->active() && !model_->readOnly();
}

bool DbGrid::onLastRow() const {
  return model_->currentRow() == model_->rowCount() - 1;
}

bool DbGrid::untouchedNewRow() const {
  const ClientDataSet* ds = model_->dataSet();
  return ds->state() == ClientDataSet::State::Insert && !ds->modified() && !delegate_->changed();
}

void DbGrid::keyPressEvent(QKeyEvent* event) {
  if (editable()) {
    if (rowKey(*event)) return;
    // Typing into an empty grid starts the row it goes into, in the first column that can be typed
    // into (whichever column was current before); Qt then opens the cell with the key.
    const bool typing = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typing && model_->rowCount() == 0) {
      const int column = firstEditableColumn();
      if (column >= 0) {
        column_ = column;
        if (!guarded([this] { model_->dataSet()->insert(); })) return;
      }
    }
  }
  QTableView::keyPressEvent(event);
}

int DbGrid::firstEditableColumn() const {
  for (int c = 0; c < model_->columnCount(); ++c)
    if (!isColumnHidden(c) && model_->columnEditable(c)) return c;
  return -1;
}

// Tab never goes round from the last cell to the first (nor Shift+Tab from the first to the last),
// as Qt's view would.
QModelIndex DbGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const QModelIndex from = currentIndex();
  const QModelIndex to = QTableView::moveCursor(action, modifiers);
  if (!from.isValid() || !to.isValid()) return to;
  const auto position = [](const QModelIndex& i) { return std::pair(i.row(), i.column()); };
  if (action == MoveNext && position(to) <= position(from)) return from;
  if (action == MovePrevious && position(to) >= position(from)) return from;
  return to;
}

// Insert and Ctrl+Delete in a cell being typed are the grid's, as on the platform.
bool DbGrid::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched == delegate_->editor() && editable()) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if ((key.key() == Qt::Key_Insert || key.key() == Qt::Key_Delete) && rowKey(key)) return true;
  }
  return QTableView::eventFilter(watched, event);
}

bool DbGrid::rowKey(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  const bool plain = modifiers == Qt::NoModifier;
  switch (event.key()) {
    case Qt::Key_Insert:
      if (!plain) return false;
      insertRow();
      return true;
    case Qt::Key_Delete:
      if (modifiers != Qt::ControlModifier) return false;
      deleteRow();
      return true;
    case Qt::Key_Escape:
      if (!plain) return false;
      cancelRow();
      return true;
    case Qt::Key_Down:
      if (!plain || !onLastRow()) return false;
      if (!untouchedNewRow()) appendRow();
      return true;
    case Qt::Key_Up:
      if (!plain || !onLastRow() || !untouchedNewRow()) return false;
      cancelRow();
      return true;
    default:
      return false;
  }
}

void DbGrid::insertRow() {
  if (commitEditor()) guarded([this] { model_->dataSet()->insert(); });
}

void DbGrid::appendRow() {
  if (commitEditor()) guarded([this] { model_->dataSet()->append(); });
}

void DbGrid::editRow() {
  guarded([this] { model_->dataSet()->edit(); });
}

void DbGrid::cancelRow() {
  guarded([this] { model_->dataSet()->cancel(); });
}

void DbGrid::deleteRow() {
  if (model_->rowCount() == 0) return;
  // The box takes the focus: a cell being typed neither writes nor closes meanwhile.
  holdEditor_ = true;
  // The row goes only on a Yes: Enter keeps it.
  const Answer answer = platform::ui::show({.caption = "Confirma\xE7\xE3o",
                                            .text = "Excluir a linha selecionada?",
                                            .icon = Icon::Question,
                                            .buttons = Buttons::YesNo,
                                            .defaultAnswer = Answer::No,
                                            .owner = window()});
  holdEditor_ = false;
  if (answer != Answer::Yes) return;
  // What was typed goes with its row.
  if (QWidget* editor = delegate_->editor()) QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
  guarded([this] { model_->dataSet()->remove(); });
}

}  // namespace platform::ui
