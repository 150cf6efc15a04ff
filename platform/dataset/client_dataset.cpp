/*
 * Keeps an in-memory table of typed rows, plus a view that an optional one-field equality filter
 * and an optional index order select and sort. rows_ owns the rows in stored order, view_ holds
 * the shown ones in the current order, and current_ is a place in view_. Edits and inserts go
 * through buffer_ and reach a row only on post, which places the row again when its key or filter
 * result changed. Changes go out to listeners through notify while telling() holds, and revision_
 * grows with content changes. Files are read and written as data packets, fitted to declared
 * fields when there are any.
 */
#include "platform/dataset/client_dataset.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/dataset/data_packet.h"
#include "platform/dataset/row_order.h"
#include "platform/dataset/text_order.h"
#include "platform/os/regular_file.h"
#include "platform/text/blanks.h"
#include "platform/text/letter_case.h"
#include "platform/text/numbers.h"

namespace platform::dataset {

// "<field> = <integer>"
struct ClientDataSet::Filter {
  // Index into defs_ of the compared field; setFilter sets it from a field it found.
  int field = -1;
  std::int64_t number = 0;

  // A null value never passes. Integer kinds compare exactly. Currency and Fixed hold scaled
  // integers, so the number is scaled first: filter 3 compares with 30000 for Currency (4
  // decimals), or with 300 for Fixed of scale 2. When Rescale fails, the row is refused.
  bool accepts(const FieldDef& def, const Value& value) const {
    if (std::holds_alternative<std::monostate>(value)) return false;
    switch (def.kind) {
      case FieldKind::Smallint:
      case FieldKind::Integer:
      case FieldKind::LargeInt:
        return std::get<std::int64_t>(value) == number;
      case FieldKind::Currency:
      case FieldKind::Fixed: {
        std::int64_t scaled = 0;
        return platform::text::Rescale(number, 0, def.kind == FieldKind::Currency ? 4 : def.scale,
                                       platform::text::Ties::kAwayFromZero, &scaled) &&
               std::get<std::int64_t>(value) == scaled;
      }
      // An exact compare with the number as a double: 3 matches 3.0 but not 2.9999.
      case FieldKind::Float:
        return std::get<double>(value) == static_cast<double>(number);
      // Other kinds match nothing; setFilter takes only numeric fields.
      default:
        return false;
    }
  }
};

namespace {

std::string trimmed(std::string_view text) {
  return std::string(platform::text::Trim(text, platform::text::Blank::kSpace));
}

// The system's reason after a file's failure text; none when the system gave none.
std::string systemReason(int error) {
  return error != 0 ? ". " + std::string(std::strerror(error)) : std::string();
}

}  // namespace

ClientDataSet::ClientDataSet(std::string name) : name_(std::move(name)) {}
ClientDataSet::~ClientDataSet() = default;

// --- structure ---------------------------------------------------------------------------------

Field& ClientDataSet::addField(FieldDef def) {
  // Fields are added only while closed, since every stored row holds one value per definition, by
  // index.
  if (active()) throw DataSetError(name_ + ": Cannot perform this operation on an open dataset");
  defs_.push_back(std::move(def));
  // Each Field keeps its index into defs_, so fields_ and defs_ must keep the same length and
  // order.
  fields_.push_back(std::make_unique<Field>(*this, static_cast<int>(fields_.size())));
  return *fields_.back();
}

// Destroys the previous Field objects, so a Field reference obtained before does not survive this
// call. It is used when defs_ was replaced as a whole.
void ClientDataSet::rebuildFields() {
  fields_.clear();
  for (std::size_t i = 0; i < defs_.size(); ++i)
    fields_.push_back(std::make_unique<Field>(*this, static_cast<int>(i)));
}

// Names compare ignoring case under Windows-1252 letters; the first match wins.
int ClientDataSet::findDef(std::string_view name) const {
  for (std::size_t i = 0; i < defs_.size(); ++i)
    if (platform::text::SameIgnoringCase(defs_[i].name, name, platform::text::Letters::kWindows1252))
      return static_cast<int>(i);
  return -1;
}

Field* ClientDataSet::findField(std::string_view name) {
  const int index = findDef(name);
  return index < 0 ? nullptr : fields_[static_cast<std::size_t>(index)].get();
}

const Field* ClientDataSet::findField(std::string_view name) const {
  const int index = findDef(name);
  return index < 0 ? nullptr : fields_[static_cast<std::size_t>(index)].get();
}

Field& ClientDataSet::fieldByName(std::string_view name) {
  if (Field* f = findField(name)) return *f;
  throw DataSetError(name_ + ": Field '" + std::string(name) + "' not found");
}

const Field& ClientDataSet::fieldByName(std::string_view name) const {
  if (const Field* f = findField(name)) return *f;
  throw DataSetError(name_ + ": Field '" + std::string(name) + "' not found");
}

// --- opening -----------------------------------------------------------------------------------

void ClientDataSet::checkActive() const {
  if (!active()) throw DataSetError(name_ + ": Cannot perform this operation on a closed dataset");
}

// The common opening path. The rows replace the old ones, any edit is dropped and leaveEditing
// sets Browse. The named index is resolved again and the view rebuilt from the first row. An index
// whose fields are gone is dropped instead of failing the open.
void ClientDataSet::openWith(std::vector<std::unique_ptr<Row>> rows) {
  ++revision_;
  view_.clear();
  rows_.assign(std::move(rows));
  leaveEditing();
  if (!indexName_.empty()) {
    // The chosen index is rebuilt for the new content, if its fields are still there.
    try {
      sortKeys_ = sortKeysOf(indexName_);
    } catch (const DataSetError&) {
      indexName_.clear();
      sortKeys_.clear();
    }
  }
  rebuildView();
  current_ = view_.first();
  bof_ = true;
  // An empty view sets eof_ at once, so a loop until eof runs zero times.
  eof_ = current_ == RowView::kNone;
  notify(Notice::Kind::Reset);
}

void ClientDataSet::createDataSet() {
  openWith({});
}

void ClientDataSet::close() {
  ++revision_;
  view_.clear();
  rows_.clear();
  leaveEditing();
  state_ = State::Inactive;
  current_ = RowView::kNone;
  eof_ = bof_ = true;
  notify(Notice::Kind::Reset);
}

void ClientDataSet::emptyDataSet() {
  checkActive();
  // A pending edit or insert is dropped rather than posted.
  if (state_ == State::Edit || state_ == State::Insert) cancel();
  ++revision_;
  view_.clear();
  rows_.clear();
  current_ = RowView::kNone;
  eof_ = bof_ = true;
  notify(Notice::Kind::Reset);
}

// --- the view ----------------------------------------------------------------------------------

const ClientDataSet::Filter* ClientDataSet::activeFilter() const {
  return filtered_ ? filter_.get() : nullptr;
}

// With no active filter, every row passes.
bool ClientDataSet::passesFilter(const Row& row) const {
  const Filter* filter = activeFilter();
  if (filter == nullptr) return true;
  const auto i = static_cast<std::size_t>(filter->field);
  return filter->accepts(defs_[i], row.values[i]);
}

// The current order: the index keys, and equal keys in the order of the rows.
bool ClientDataSet::viewLess(const Row& a, const Row& b) const {
  // Rows equal on every key fall back to their label, which keeps a stored-order tie break so find
  // and lowerBound can locate one row.
  const int c = compareRows(defs_, sortKeys_, a, b);
  return c != 0 ? c < 0 : a.label < b.label;
}

// Only key fields are compared, so a change in any other field keeps the row's place. With no
// index, nothing counts as a key change.
bool ClientDataSet::sortKeyChanged(const std::vector<Value>& before, const std::vector<Value>& after) const {
  for (const SortKey& key : sortKeys_) {
    const auto i = static_cast<std::size_t>(key.field);
    if (!(before[i] == after[i])) return true;
  }
  return false;
}

// Collects the passing rows in stored order, sorts them and replaces the whole view at once.
void ClientDataSet::rebuildView() {
  std::vector<Row*> rows;
  rows.reserve(rows_.size());
  for (Row* row = rows_.first(); row != nullptr; row = row->after)
    if (passesFilter(*row)) rows.push_back(row);
  // The rows are collected in their own order, which a stable sort keeps for equal keys.
  sortRows(rows, defs_, sortKeys_);
  view_.assign(std::move(rows));
}

// Example: for a view with keys 10, 20, 30, a hidden row with key 25 gives the 30 row. One with
// key 35 has no row after it and gives the last row, the 30 row.
RowView::Place ClientDataSet::firstShownAfter(const Row& row) const {
  const int at = view_.lowerBound(row, [this](const Row& a, const Row& b) { return viewLess(a, b); });
  return at < view_.size() ? view_.at(at) : view_.last();
}

RowView::Place ClientDataSet::placeOf(const Row& row) const {
  return view_.find(row, [this](const Row& a, const Row& b) { return viewLess(a, b); });
}

Row* ClientDataSet::currentRow() const {
  return current_ == RowView::kNone ? nullptr : &view_.rowAt(current_);
}

// A stored row that the view does not hold yet takes its place there and becomes current; until
// now the view showed it at `shownAt`. When the filter hides it, the first row that follows it in
// the current order becomes current, or else the last row.
void ClientDataSet::placeStoredRow(Row& row, int shownAt) {
  // A row the filter hides is told as removed from where it was shown, and the row that follows it
  // in order becomes current.
  if (!passesFilter(row)) {
    notify(Notice::Kind::RowsRemoved, shownAt);
    current_ = firstShownAfter(row);
    return;
  }
  const auto less = [this](const Row& a, const Row& b) { return viewLess(a, b); };
  // With nobody told, only the view and current_ need updating.
  if (!telling()) {
    current_ = view_.insert(row, less);
  } else if (view_.lowerBound(row, less) == shownAt) {
    current_ = view_.insert(row, less);
    notify(Notice::Kind::RowsChanged, shownAt);
  } else {
    notify(Notice::Kind::RowsRemoved, shownAt);
    current_ = view_.insert(row, less);
    notify(Notice::Kind::RowsInserted, view_.indexOf(current_));
  }
}

std::uint64_t ClientDataSet::currentRowId() const {
  // The pending new row has no id yet, so 0; 0 also means no current row.
  if (state_ == State::Insert) return 0;
  const Row* row = currentRow();
  return row == nullptr ? 0 : row->id;
}

bool ClientDataSet::isEmpty() const {
  checkActive();
  return view_.size() == 0;
}

int ClientDataSet::recordCount() const {
  checkActive();
  return view_.size();
}

int ClientDataSet::recNo() const {
  // Counts from 1; 0 while inserting or with no current row.
  if (state_ == State::Insert || current_ == RowView::kNone) return 0;
  return view_.indexOf(current_) + 1;
}

// --- reading by row ----------------------------------------------------------------------------

int ClientDataSet::rowCount() const {
  if (!active()) return 0;
  // The pending new row counts while inserting, so views can draw it at pendingAt_.
  return view_.size() + (state_ == State::Insert ? 1 : 0);
}

int ClientDataSet::currentViewRow() const {
  if (state_ == State::Insert) return pendingAt_;
  return current_ == RowView::kNone ? -1 : view_.indexOf(current_);
}

// The stored row shown at viewRow; null for the pending new row.
Row* ClientDataSet::shownAt(int viewRow) const {
  // viewRow is a display index that counts the pending row, so stored rows after it shift down by
  // one. Example: with pendingAt_ 2, display row 2 is the new row (null) and display row 3 is view
  // index 2.
  if (viewRow < 0 || viewRow >= rowCount())
    throw DataSetError(name_ + ": Row " + std::to_string(viewRow) + " does not exist");
  if (state_ == State::Insert) {
    if (viewRow == pendingAt_) return nullptr;
    if (viewRow > pendingAt_) --viewRow;
  }
  return &view_.rowAt(view_.at(viewRow));
}

const Value& ClientDataSet::valueAt(int viewRow, int fieldIndex) const {
  if (fieldIndex < 0 || fieldIndex >= fieldCount())
    throw DataSetError(name_ + ": Field index " + std::to_string(fieldIndex) + " out of range");
  const Row* row = shownAt(viewRow);
  const auto i = static_cast<std::size_t>(fieldIndex);
  // The pending row and the row being edited read from buffer_, so views show values not yet
  // posted.
  if (row == nullptr || (state_ == State::Edit && row == currentRow())) return buffer_[i];
  return row->values[i];
}

std::string ClientDataSet::textAt(int viewRow, int fieldIndex) const {
  const Value& value = valueAt(viewRow, fieldIndex);
  return field(fieldIndex).textOf(value);
}

void ClientDataSet::moveToViewRow(int viewRow) {
  checkActive();
  Row* target = shownAt(viewRow);
  // Leaving edit mode may post and move rows, so the target row was taken first and is located
  // again after.
  checkBrowseMode();
  // The post may have moved rows about, or hidden the target.
  if (target != nullptr && passesFilter(*target)) current_ = placeOf(*target);
  // bof and eof are both false whenever a row is current, unlike after first or last.
  eof_ = bof_ = current_ == RowView::kNone;
  notify(Notice::Kind::CurrentChanged);
}

// --- walking -----------------------------------------------------------------------------------

void ClientDataSet::first() {
  checkActive();
  checkBrowseMode();
  current_ = view_.first();
  bof_ = true;
  eof_ = current_ == RowView::kNone;
  notify(Notice::Kind::CurrentChanged);
}

void ClientDataSet::last() {
  checkActive();
  checkBrowseMode();
  current_ = view_.last();
  // eof_ is set although a row is current, and a later next keeps that row and eof_.
  eof_ = true;
  bof_ = current_ == RowView::kNone;
  notify(Notice::Kind::CurrentChanged);
}

void ClientDataSet::next() {
  checkActive();
  checkBrowseMode();
  bof_ = false;
  // At the end, next keeps the current row and only raises eof_. prior does the same with bof_ at
  // the start.
  const RowView::Place next = current_ == RowView::kNone ? RowView::kNone : view_.next(current_);
  if (next != RowView::kNone) {
    current_ = next;
    eof_ = false;
  } else {
    eof_ = true;
  }
  notify(Notice::Kind::CurrentChanged);
}

void ClientDataSet::prior() {
  checkActive();
  checkBrowseMode();
  eof_ = false;
  const RowView::Place prior = current_ == RowView::kNone ? RowView::kNone : view_.prior(current_);
  if (prior != RowView::kNone) {
    current_ = prior;
    bof_ = false;
  } else {
    bof_ = true;
  }
  notify(Notice::Kind::CurrentChanged);
}

void ClientDataSet::setRecNo(int recNo) {
  checkActive();
  checkBrowseMode();
  if (view_.size() == 0) return;
  // Out-of-range numbers clamp: with 5 rows, 0 goes to row 1 and 9 to row 5. An empty view changes
  // nothing and sends no notice.
  current_ = view_.at(std::clamp(recNo, 1, view_.size()) - 1);
  eof_ = bof_ = false;
  notify(Notice::Kind::CurrentChanged);
}

// --- editing -----------------------------------------------------------------------------------

void ClientDataSet::checkBrowseMode() {
  checkActive();
  if (state_ == State::Edit || state_ == State::Insert) {
    // A changed edit or insert is posted and an unchanged one cancelled, so moving away keeps what
    // was written.
    if (modified_)
      post();
    else
      cancel();
  }
}

// Sends no notice; each caller sends the ones its case needs.
void ClientDataSet::leaveEditing() {
  state_ = State::Browse;
  buffer_.clear();
  insertBefore_ = nullptr;
  modified_ = false;
}

// Listeners are told of the new row at shownAt before it exists in rows_. insertBefore_ is the
// stored row it will precede on post, or null for the end.
void ClientDataSet::startNewRow(Row* before, int shownAt) {
  insertBefore_ = before;
  buffer_.assign(defs_.size(), Value{});
  modified_ = false;
  state_ = State::Insert;
  pendingAt_ = shownAt;
  notify(Notice::Kind::RowsInserted, shownAt);
  notify(Notice::Kind::StateChanged);
  notify(Notice::Kind::CurrentChanged);
}

void ClientDataSet::insert() {
  checkBrowseMode();
  // Insert goes before the current row and takes its display index; on an empty view, index 0.
  startNewRow(currentRow(), current_ == RowView::kNone ? 0 : view_.indexOf(current_));
}

void ClientDataSet::append() {
  checkBrowseMode();
  startNewRow(nullptr, view_.size());
}

void ClientDataSet::edit() {
  checkActive();
  // Already editing or inserting: nothing happens and the buffer keeps its changes.
  if (state_ == State::Edit || state_ == State::Insert) return;
  // With no current row, edit becomes insert.
  if (current_ == RowView::kNone) {
    insert();
    return;
  }
  // The buffer starts as a copy of the row; the row itself changes only on post.
  buffer_ = currentRow()->values;
  modified_ = false;
  state_ = State::Edit;
  notify(Notice::Kind::StateChanged);
}

void ClientDataSet::post() {
  checkActive();
  if (state_ == State::Insert) {
    // The buffer becomes a new stored row before insertBefore_. placeStoredRow then puts it into
    // the view by order, not at the display index where it was typed.
    ++revision_;
    auto owned = std::make_unique<Row>();
    owned->values = std::move(buffer_);
    Row* row = rows_.insertBefore(std::move(owned), insertBefore_);
    const int shownAt = pendingAt_;
    leaveEditing();
    placeStoredRow(*row, shownAt);
  } else if (state_ == State::Edit) {
    // An edit posted without changes does not count as a content change.
    if (modified_) ++revision_;
    Row* row = currentRow();
    // Keys are compared before the swap, while buffer_ still holds the new values.
    const bool keyChanged = sortKeyChanged(row->values, buffer_);
    // The old values end in buffer_, which leaveEditing clears.
    row->values.swap(buffer_);
    leaveEditing();
    if (!keyChanged && passesFilter(*row)) {
      // Same place: the common case costs nothing that grows with the rows.
      if (telling()) notify(Notice::Kind::RowsChanged, view_.indexOf(current_));
    } else {
      // A row whose key changed, or which the filter now hides, leaves the view and is placed
      // again by order.
      const int shownAt = view_.indexOf(current_);
      view_.erase(current_);
      current_ = RowView::kNone;
      placeStoredRow(*row, shownAt);
    }
  } else {
    // In Browse, post does nothing and sends no notice.
    return;
  }
  eof_ = bof_ = current_ == RowView::kNone;
  notify(Notice::Kind::StateChanged);
  notify(Notice::Kind::CurrentChanged);
}

void ClientDataSet::cancel() {
  // Cancelling an insert removes the pending display row; no stored row exists yet.
  if (state_ == State::Insert) {
    const int shownAt = pendingAt_;
    leaveEditing();
    notify(Notice::Kind::RowsRemoved, shownAt);
    notify(Notice::Kind::StateChanged);
    notify(Notice::Kind::CurrentChanged);
  } else if (state_ == State::Edit) {
    const bool modified = modified_;
    leaveEditing();
    // Views repaint an edited row only when values were written to it.
    if (modified && telling()) notify(Notice::Kind::RowsChanged, view_.indexOf(current_));
    notify(Notice::Kind::StateChanged);
  }
}

void ClientDataSet::remove() {
  checkActive();
  // While inserting, remove only drops the pending row. While editing, the edit is cancelled and
  // then the row deleted.
  if (state_ == State::Insert) {
    cancel();
    return;
  }
  if (state_ == State::Edit) cancel();
  if (current_ == RowView::kNone)
    throw DataSetError(name_ + ": Cannot perform this operation on an empty dataset");
  Row* row = currentRow();
  const int shownAt = view_.indexOf(current_);
  const RowView::Place gone = current_;
  const RowView::Place next = view_.next(gone);
  // The next row becomes current, or the prior one when the deleted row was last; both are found
  // while gone is still in the view.
  current_ = next != RowView::kNone ? next : view_.prior(gone);
  view_.erase(gone);
  // The view holds pointers into rows_, so the row leaves view_ before rows_ frees it.
  rows_.erase(row);
  ++revision_;
  eof_ = bof_ = current_ == RowView::kNone;
  notify(Notice::Kind::RowsRemoved, shownAt);
  notify(Notice::Kind::CurrentChanged);
}

// --- field values ------------------------------------------------------------------------------

const Value& ClientDataSet::readValue(int index) const {
  // With no current row in Browse, reads give one shared null value.
  static const Value null;
  const auto i = static_cast<std::size_t>(index);
  // In Edit or Insert, reads come from buffer_, so a field shows what was just written.
  if (state_ == State::Edit || state_ == State::Insert) return buffer_[i];
  if (current_ != RowView::kNone) return view_.rowAt(current_).values[i];
  return null;
}

void ClientDataSet::writeValue(int index, Value value) {
  checkActive();
  // Writing needs Edit or Insert and never starts either.
  if (state_ != State::Edit && state_ != State::Insert)
    throw DataSetError(name_ + ": Dataset not in edit or insert mode");
  buffer_[static_cast<std::size_t>(index)] = std::move(value);
  modified_ = true;
  // Each write repaints its row, at pendingAt_ when inserting.
  if (telling()) notify(Notice::Kind::RowsChanged, currentViewRow());
}

// --- filter ------------------------------------------------------------------------------------

std::optional<std::pair<int, std::int64_t>> ClientDataSet::filterKey() const {
  // The filter as it acts: field and number only while filtering is on, else nullopt. Comparing it
  // before and after a change tells whether the view must be rebuilt.
  const Filter* filter = activeFilter();
  if (filter == nullptr) return std::nullopt;
  return std::make_pair(filter->field, filter->number);
}

// After the filter changed: the view shows what it now lets through, from the first row.
void ClientDataSet::refilter(bool viewChanges) {
  // When the acting filter is unchanged, the view is kept and only currency returns to the first
  // row.
  if (viewChanges) rebuildView();
  current_ = view_.first();
  bof_ = true;
  eof_ = current_ == RowView::kNone;
  notify(viewChanges ? Notice::Kind::Reset : Notice::Kind::CurrentChanged);
}

void ClientDataSet::setFilter(std::string text) {
  std::unique_ptr<Filter> parsed;
  // Accepts "<field> = <integer>" with the field found ignoring case and a decimal number with
  // spaces around; blank text means no filter. Example: " Qty = 5 " filters on Qty equal to 5.
  // "Qty > 5" has no '=' and is refused, and "Qty = 5.5" fails the integer parse.
  const std::string condition = trimmed(text);
  if (!condition.empty()) {
    const auto eq = condition.find('=');
    if (eq == std::string::npos) throw DataSetError(name_ + ": Invalid filter: " + text);
    const Field* f = findField(trimmed(std::string_view(condition).substr(0, eq)));
    std::int64_t number = 0;
    if (f == nullptr ||
        platform::text::ParseInt64(std::string_view(condition).substr(eq + 1),
                                   {.spaces = platform::text::Spaces::kAround, .hexadecimal = false},
                                   &number) != platform::text::ParseResult::kOk)
      throw DataSetError(name_ + ": Invalid filter: " + text);
    if (!isNumeric(f->kind())) throw DataSetError(name_ + ": Type mismatch in expression: " + text);
    parsed = std::make_unique<Filter>();
    parsed->field = f->index();
    parsed->number = number;
  }
  // Parsing comes first, so an invalid text changes nothing. The pending edit is settled before
  // the view can change.
  if (active()) checkBrowseMode();
  const auto before = filterKey();
  filterText_ = std::move(text);
  filter_ = std::move(parsed);
  // The view is rebuilt only when the acting filter changed.
  if (active()) refilter(filterKey() != before);
}

void ClientDataSet::setFiltered(bool filtered) {
  if (active()) checkBrowseMode();
  const auto before = filterKey();
  filtered_ = filtered;
  if (active()) refilter(filterKey() != before);
}

// --- indexes -----------------------------------------------------------------------------------

void ClientDataSet::addIndexDef(IndexDef def) {
  indexDefs_.push_back(std::move(def));
}

void ClientDataSet::clearIndexDefs() {
  indexDefs_.clear();
}

std::vector<SortKey> ClientDataSet::sortKeysOf(const std::string& name) const {
  std::vector<SortKey> keys;
  // An empty name means no index and no keys.
  if (name.empty()) return keys;
  auto def = std::find_if(indexDefs_.begin(), indexDefs_.end(), [&](const IndexDef& d) {
    return platform::text::SameIgnoringCase(d.name, name, platform::text::Letters::kWindows1252);
  });
  if (def == indexDefs_.end()) throw DataSetError(name_ + ": Index '" + name + "' not found");
  // The index's fields form a ';'-separated list with blanks trimmed, and every key takes the
  // index's descending flag. Example: "Name; Qty" gives keys on Name, then Qty.
  std::string_view list = def->fields;
  while (!list.empty()) {
    const auto sep = list.find(';');
    const Field& f = fieldByName(trimmed(list.substr(0, sep)));
    // Memo and Blob fields cannot be keys.
    if (f.kind() == FieldKind::Memo || f.kind() == FieldKind::Blob)
      throw DataSetError(name_ + ": Cannot index on memo or blob field '" + f.name() + "'");
    keys.push_back({f.index(), def->descending});
    list = sep == std::string_view::npos ? std::string_view() : list.substr(sep + 1);
  }
  return keys;
}

void ClientDataSet::setIndexName(const std::string& name) {
  // Keys are resolved first, so an unknown index or field throws before anything changes.
  auto keys = sortKeysOf(name);
  if (active()) checkBrowseMode();
  indexName_ = name;
  // Equal keys, such as an unchanged index or another name over the same fields, skip the resort.
  const bool reorder = keys != sortKeys_;
  sortKeys_ = std::move(keys);
  if (!active()) return;
  // The current row stays current wherever the new order puts it.
  if (reorder) {
    const Row* current = currentRow();
    rebuildView();
    current_ = current ? placeOf(*current) : RowView::kNone;
  }
  // A current row clears bof and eof whatever they were; an empty view keeps them.
  if (current_ != RowView::kNone) eof_ = bof_ = false;
  // Reset goes out even without reordering.
  notify(Notice::Kind::Reset);
}

// --- bound views -------------------------------------------------------------------------------

void ClientDataSet::disableControls() {
  ++disabledCount_;
}

void ClientDataSet::enableControls() {
  if (disabledCount_ == 0) return;
  // Calls nest: Reset is sent only when the count returns to zero, and an enable with a zero count
  // is ignored.
  if (--disabledCount_ == 0) notify(Notice::Kind::Reset);
}

int ClientDataSet::addListener(Listener listener) {
  listeners_.emplace_back(nextListenerId_, std::move(listener));
  // Ids grow by one per listener, so each id handed out is new.
  return nextListenerId_++;
}

void ClientDataSet::removeListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void ClientDataSet::notify(Notice::Kind kind, int first, int last) {
  if (!telling()) return;
  // A negative last means a single row, so last equals first.
  const Notice notice{kind, first, last < 0 ? first : last};
  // A listener may remove itself while being told.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) listener(notice);
}

// --- files -------------------------------------------------------------------------------------

void ClientDataSet::saveToFile(const std::string& path) {
  checkBrowseMode();
  DataPacket packet;
  packet.fields = defs_;
  // All stored rows in stored order, including those the filter hides; checkBrowseMode settled any
  // pending edit first.
  for (const Row* row = rows_.first(); row != nullptr; row = row->after) packet.rows.push_back(row->values);
  const std::string bytes = writeDataPacket(packet);
  // errno is cleared before each step, so the reason shown belongs to that step or is left out
  // when none was set.
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw FileError("Cannot create file \"" + path + "\"" + systemReason(errno));
  errno = 0;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes, so a write failure may show only here; the stream state covers both the write
  // and the close.
  out.close();
  if (!out) throw FileError("Cannot write file \"" + path + "\"" + systemReason(errno));
}

void ClientDataSet::loadFromFile(const std::string& path) {
  // The dataset is closed before reading, so a failed read leaves it closed.
  close();
  openFrom(readPacketFile(path));
}

DataPacket ClientDataSet::readPacketFile(const std::string& path) const {
  const platform::os::FileContents file = platform::os::ReadRegularFile(path, kPacketFileLimit);
  if (!file.read()) throw FileError("Cannot open file \"" + path + "\". " + file.reason());
  DataPacket packet;
  try {
    // Parse errors get the path put in front of their text.
    packet = readDataPacket(file.bytes);
  } catch (const FileError& e) {
    throw FileError(path + ": " + e.what());
  }
  // A dataset without declared fields takes the packet's.
  if (defs_.empty()) return packet;

  std::vector<int> source;  // packet column of each dataset field
  // Fields are matched by name ignoring case, so column order and extra packet columns do not
  // matter. Each declared field must be present with the same kind, and a String also with the
  // same size.
  for (const auto& def : defs_) {
    auto it = std::find_if(packet.fields.begin(), packet.fields.end(), [&](const FieldDef& p) {
      return platform::text::SameIgnoringCase(p.name, def.name, platform::text::Letters::kWindows1252);
    });
    if (it == packet.fields.end()) throw FileError(path + ": Field '" + def.name + "' not found");
    if (it->kind != def.kind)
      throw FileError(path + ": Type mismatch for field '" + def.name +
                      "', expecting: " + kindName(def.kind) + " actual: " + kindName(it->kind));
    if (def.kind == FieldKind::String && it->size != def.size)
      throw FileError(path + ": Size mismatch for field '" + def.name +
                      "', expecting: " + std::to_string(def.size) + " actual: " + std::to_string(it->size));
    source.push_back(static_cast<int>(it - packet.fields.begin()));
  }
  DataPacket fitted;
  fitted.fields = defs_;
  for (auto& values : packet.rows) {
    std::vector<Value> row;
    // Values move out of the packet's rows in dataset field order, and packet columns that no
    // field names are dropped.
    for (int column : source) row.push_back(std::move(values[static_cast<std::size_t>(column)]));
    fitted.rows.push_back(std::move(row));
  }
  return fitted;
}

void ClientDataSet::openFrom(DataPacket packet) {
  // Declared fields win: the packet's fields are taken only when the dataset has none.
  if (defs_.empty()) {
    defs_ = std::move(packet.fields);
    rebuildFields();
  }
  std::vector<std::unique_ptr<Row>> rows;
  for (auto& values : packet.rows) {
    auto row = std::make_unique<Row>();
    row->values = std::move(values);
    rows.push_back(std::move(row));
  }
  openWith(std::move(rows));
}

}  // namespace platform::dataset
