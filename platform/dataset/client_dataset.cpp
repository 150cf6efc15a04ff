#include "platform/dataset/client_dataset.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "platform/dataset/data_packet.h"
#include "platform/dataset/text_order.h"
#include "platform/text/blanks.h"
#include "platform/text/letter_case.h"
#include "platform/text/numbers.h"

namespace platform::dataset {

// "<field> = <integer>"
struct ClientDataSet::Filter {
  int field = -1;
  std::int64_t number = 0;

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
      case FieldKind::Float:
        return std::get<double>(value) == static_cast<double>(number);
      default:
        return false;
    }
  }
};

namespace {

int compareValues(const FieldDef& def, const Value& a, const Value& b) {
  const bool aNull = std::holds_alternative<std::monostate>(a);
  const bool bNull = std::holds_alternative<std::monostate>(b);
  if (aNull || bNull) return aNull == bNull ? 0 : (aNull ? -1 : 1);  // nulls first
  if (std::holds_alternative<std::int64_t>(a)) {
    auto x = std::get<std::int64_t>(a), y = std::get<std::int64_t>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (std::holds_alternative<double>(a)) {
    auto x = std::get<double>(a), y = std::get<double>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  return compareText(std::get<std::string>(a), std::get<std::string>(b));
}

std::string trimmed(std::string_view text) {
  return std::string(platform::text::Trim(text, platform::text::Blank::kSpace));
}

bool isNumericKind(FieldKind kind) {
  switch (kind) {
    case FieldKind::Smallint:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::Currency:
    case FieldKind::Fixed:
    case FieldKind::Float:
      return true;
    default:
      return false;
  }
}

}  // namespace

ClientDataSet::ClientDataSet(std::string name) : name_(std::move(name)) {}
ClientDataSet::~ClientDataSet() = default;

// --- structure ---------------------------------------------------------------------------------

Field& ClientDataSet::addField(FieldDef def) {
  if (active()) throw DataSetError(name_ + ": Cannot perform this operation on an open dataset");
  defs_.push_back(std::move(def));
  fields_.push_back(std::make_unique<Field>(*this, static_cast<int>(fields_.size())));
  return *fields_.back();
}

void ClientDataSet::rebuildFields() {
  fields_.clear();
  for (std::size_t i = 0; i < defs_.size(); ++i)
    fields_.push_back(std::make_unique<Field>(*this, static_cast<int>(i)));
}

int ClientDataSet::findDef(std::string_view name) const {
  for (std::size_t i = 0; i < defs_.size(); ++i)
    if (platform::text::SameIgnoringCase(defs_[i].name, name, platform::text::Letters::kWindows1252))
      return static_cast<int>(i);
  return -1;
}

Field* ClientDataSet::findField(std::string_view name) const {
  for (const auto& f : fields_)
    if (platform::text::SameIgnoringCase(f->name(), name, platform::text::Letters::kWindows1252))
      return f.get();
  return nullptr;
}

Field& ClientDataSet::fieldByName(std::string_view name) const {
  if (Field* f = findField(name)) return *f;
  throw DataSetError(name_ + ": Field '" + std::string(name) + "' not found");
}

// --- opening -----------------------------------------------------------------------------------

void ClientDataSet::checkActive() const {
  if (!active()) throw DataSetError(name_ + ": Cannot perform this operation on a closed dataset");
}

void ClientDataSet::openWith(std::vector<std::unique_ptr<Row>> rows) {
  rows_ = std::move(rows);
  for (auto& row : rows_) row->id = nextRowId_++;
  state_ = State::Browse;
  buffer_.clear();
  editRow_ = insertBefore_ = nullptr;
  modified_ = false;
  if (!indexName_.empty()) {
    // The chosen index is rebuilt for the new content.
    std::string name = std::exchange(indexName_, std::string());
    sortKeys_.clear();
    try {
      setIndexName(name);
    } catch (...) {
      indexName_.clear();
      sortKeys_.clear();
    }
  }
  rebuildView();
  first();
  notify(Change::DataChanged);
}

void ClientDataSet::createDataSet() {
  openWith({});
}

void ClientDataSet::close() {
  rows_.clear();
  view_.clear();
  buffer_.clear();
  editRow_ = insertBefore_ = nullptr;
  modified_ = false;
  pos_ = -1;
  eof_ = bof_ = true;
  state_ = State::Inactive;
  notify(Change::DataChanged);
}

void ClientDataSet::emptyDataSet() {
  checkActive();
  if (state_ == State::Edit || state_ == State::Insert) cancel();
  rows_.clear();
  rebuildView();
  pos_ = -1;
  eof_ = bof_ = true;
  notify(Change::DataChanged);
}

// --- rows and views ----------------------------------------------------------------------------

bool ClientDataSet::passesFilter(const Row& row) const {
  if (!filtered_ || !filter_) return true;
  return filter_->accepts(defs_[static_cast<std::size_t>(filter_->field)],
                          row.values[static_cast<std::size_t>(filter_->field)]);
}

std::vector<ClientDataSet::Row*> ClientDataSet::orderedRows(bool applyFilter) const {
  std::vector<Row*> rows;
  for (const auto& row : rows_)
    if (!applyFilter || passesFilter(*row)) rows.push_back(row.get());
  if (!sortKeys_.empty()) {
    // Equal keys keep the order of the rows.
    std::stable_sort(rows.begin(), rows.end(), [this](const Row* a, const Row* b) {
      for (auto [index, descending] : sortKeys_) {
        const auto i = static_cast<std::size_t>(index);
        int c = compareValues(defs_[i], a->values[i], b->values[i]);
        if (c != 0) return descending ? c > 0 : c < 0;
      }
      return false;
    });
  }
  return rows;
}

void ClientDataSet::rebuildView() {
  view_ = orderedRows(true);
}

ClientDataSet::Row* ClientDataSet::currentRow() const {
  if (pos_ < 0 || pos_ >= static_cast<int>(view_.size())) return nullptr;
  return view_[static_cast<std::size_t>(pos_)];
}

void ClientDataSet::afterMove() {
  if (view_.empty()) {
    pos_ = -1;
    eof_ = bof_ = true;
  } else {
    pos_ = std::clamp(pos_, 0, static_cast<int>(view_.size()) - 1);
    eof_ = bof_ = false;
  }
}

// After a row was stored: the row itself when the filter shows it, otherwise the first visible
// row that follows it in the current order, otherwise the last visible row.
void ClientDataSet::placeCurrentAfterStore(Row* row) {
  auto visible = std::find(view_.begin(), view_.end(), row);
  if (visible != view_.end()) {
    pos_ = static_cast<int>(visible - view_.begin());
  } else {
    const auto all = orderedRows(false);
    pos_ = static_cast<int>(view_.size()) - 1;
    auto it = std::find(all.begin(), all.end(), row);
    for (++it; it < all.end(); ++it) {
      auto found = std::find(view_.begin(), view_.end(), *it);
      if (found != view_.end()) {
        pos_ = static_cast<int>(found - view_.begin());
        break;
      }
    }
  }
  afterMove();
}

bool ClientDataSet::isEmpty() const {
  checkActive();
  return view_.empty();
}

int ClientDataSet::recordCount() const {
  checkActive();
  return static_cast<int>(view_.size());
}

int ClientDataSet::recNo() const {
  if (state_ == State::Insert || currentRow() == nullptr) return 0;
  return pos_ + 1;
}

// --- walking -----------------------------------------------------------------------------------

void ClientDataSet::first() {
  checkActive();
  checkBrowseMode();
  pos_ = view_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = view_.empty();
  notify(Change::Scrolled);
}

void ClientDataSet::last() {
  checkActive();
  checkBrowseMode();
  pos_ = static_cast<int>(view_.size()) - 1;
  eof_ = true;
  bof_ = view_.empty();
  notify(Change::Scrolled);
}

void ClientDataSet::next() {
  checkActive();
  checkBrowseMode();
  bof_ = false;
  if (pos_ + 1 < static_cast<int>(view_.size())) {
    ++pos_;
    eof_ = false;
  } else {
    eof_ = true;
  }
  notify(Change::Scrolled);
}

void ClientDataSet::prior() {
  checkActive();
  checkBrowseMode();
  eof_ = false;
  if (pos_ > 0) {
    --pos_;
    bof_ = false;
  } else {
    bof_ = true;
  }
  notify(Change::Scrolled);
}

void ClientDataSet::setRecNo(int recNo) {
  checkActive();
  checkBrowseMode();
  if (view_.empty()) return;
  pos_ = std::clamp(recNo, 1, static_cast<int>(view_.size())) - 1;
  eof_ = bof_ = false;
  notify(Change::Scrolled);
}

// --- editing -----------------------------------------------------------------------------------

void ClientDataSet::checkBrowseMode() {
  checkActive();
  if (state_ == State::Edit || state_ == State::Insert) {
    if (modified_)
      post();
    else
      cancel();
  }
}

void ClientDataSet::insert() {
  checkBrowseMode();
  insertBefore_ = currentRow();
  buffer_.assign(defs_.size(), Value{});
  editRow_ = nullptr;
  modified_ = false;
  state_ = State::Insert;
  notify(Change::StateChanged);
}

void ClientDataSet::append() {
  checkBrowseMode();
  insertBefore_ = nullptr;
  buffer_.assign(defs_.size(), Value{});
  editRow_ = nullptr;
  modified_ = false;
  state_ = State::Insert;
  notify(Change::StateChanged);
}

void ClientDataSet::edit() {
  checkActive();
  if (state_ == State::Edit || state_ == State::Insert) return;
  Row* row = currentRow();
  if (row == nullptr) {
    insert();
    return;
  }
  editRow_ = row;
  buffer_ = row->values;
  modified_ = false;
  state_ = State::Edit;
  notify(Change::StateChanged);
}

void ClientDataSet::post() {
  checkActive();
  if (state_ == State::Insert) {
    auto row = std::make_unique<Row>();
    row->id = nextRowId_++;
    row->values = std::move(buffer_);
    Row* stored = row.get();
    auto at =
        std::find_if(rows_.begin(), rows_.end(), [this](const auto& r) { return r.get() == insertBefore_; });
    rows_.insert(at, std::move(row));
    state_ = State::Browse;
    buffer_.clear();
    insertBefore_ = nullptr;
    modified_ = false;
    rebuildView();
    placeCurrentAfterStore(stored);
  } else if (state_ == State::Edit) {
    Row* row = editRow_;
    row->values = std::move(buffer_);
    state_ = State::Browse;
    buffer_.clear();
    editRow_ = nullptr;
    modified_ = false;
    rebuildView();
    placeCurrentAfterStore(row);
  } else {
    return;
  }
  notify(Change::DataChanged);
}

void ClientDataSet::cancel() {
  if (state_ != State::Edit && state_ != State::Insert) return;
  state_ = State::Browse;
  buffer_.clear();
  editRow_ = insertBefore_ = nullptr;
  modified_ = false;
  notify(Change::DataChanged);
}

void ClientDataSet::remove() {
  checkActive();
  if (state_ == State::Insert) {
    cancel();
    return;
  }
  if (state_ == State::Edit) cancel();
  Row* row = currentRow();
  if (row == nullptr) throw DataSetError(name_ + ": Cannot perform this operation on an empty dataset");
  rows_.erase(std::find_if(rows_.begin(), rows_.end(), [row](const auto& r) { return r.get() == row; }));
  rebuildView();
  afterMove();
  notify(Change::DataChanged);
}

// --- field values ------------------------------------------------------------------------------

const Value& ClientDataSet::readValue(int index) const {
  static const Value null;
  const auto i = static_cast<std::size_t>(index);
  if (state_ == State::Edit || state_ == State::Insert) return buffer_[i];
  if (Row* row = currentRow()) return row->values[i];
  return null;
}

void ClientDataSet::writeValue(int index, Value value) {
  checkActive();
  if (state_ != State::Edit && state_ != State::Insert)
    throw DataSetError(name_ + ": Dataset not in edit or insert mode");
  buffer_[static_cast<std::size_t>(index)] = std::move(value);
  modified_ = true;
  notify(Change::RecordChanged);
}

// --- filter ------------------------------------------------------------------------------------

void ClientDataSet::setFilter(std::string text) {
  std::unique_ptr<Filter> parsed;
  const std::string condition = trimmed(text);
  if (!condition.empty()) {
    const auto eq = condition.find('=');
    if (eq == std::string::npos) throw DataSetError(name_ + ": Invalid filter: " + text);
    Field* f = findField(trimmed(std::string_view(condition).substr(0, eq)));
    std::int64_t number = 0;
    if (f == nullptr ||
        platform::text::ParseInt64(std::string_view(condition).substr(eq + 1),
                                   {.spaces = platform::text::Spaces::kAround, .hexadecimal = false},
                                   &number) != platform::text::ParseResult::kOk)
      throw DataSetError(name_ + ": Invalid filter: " + text);
    if (!isNumericKind(f->kind())) throw DataSetError(name_ + ": Type mismatch in expression: " + text);
    parsed = std::make_unique<Filter>();
    parsed->field = f->index();
    parsed->number = number;
  }
  if (active()) checkBrowseMode();
  filterText_ = std::move(text);
  filter_ = std::move(parsed);
  if (active()) {
    rebuildView();
    first();
    notify(Change::DataChanged);
  }
}

void ClientDataSet::setFiltered(bool filtered) {
  if (active()) checkBrowseMode();
  filtered_ = filtered;
  if (active()) {
    rebuildView();
    first();
    notify(Change::DataChanged);
  }
}

// --- indexes -----------------------------------------------------------------------------------

void ClientDataSet::addIndexDef(IndexDef def) {
  indexDefs_.push_back(std::move(def));
}

void ClientDataSet::clearIndexDefs() {
  indexDefs_.clear();
}

void ClientDataSet::setIndexName(const std::string& name) {
  std::vector<std::pair<int, bool>> keys;
  if (!name.empty()) {
    auto def = std::find_if(indexDefs_.begin(), indexDefs_.end(), [&](const IndexDef& d) {
      return platform::text::SameIgnoringCase(d.name, name, platform::text::Letters::kWindows1252);
    });
    if (def == indexDefs_.end()) throw DataSetError(name_ + ": Index '" + name + "' not found");
    std::string_view list = def->fields;
    while (!list.empty()) {
      const auto sep = list.find(';');
      Field& f = fieldByName(trimmed(list.substr(0, sep)));
      if (f.kind() == FieldKind::Memo || f.kind() == FieldKind::Blob)
        throw DataSetError(name_ + ": Cannot index on memo or blob field '" + f.name() + "'");
      keys.emplace_back(f.index(), def->descending);
      list = sep == std::string_view::npos ? std::string_view() : list.substr(sep + 1);
    }
  }
  if (active()) checkBrowseMode();
  Row* current = active() ? currentRow() : nullptr;
  indexName_ = name;
  sortKeys_ = std::move(keys);
  if (!active()) return;
  rebuildView();
  if (current) {
    pos_ = static_cast<int>(std::find(view_.begin(), view_.end(), current) - view_.begin());
    afterMove();
  }
  notify(Change::DataChanged);
}

// --- bound views -------------------------------------------------------------------------------

void ClientDataSet::disableControls() {
  ++disabledCount_;
}

void ClientDataSet::enableControls() {
  if (disabledCount_ == 0) return;
  if (--disabledCount_ == 0) notify(Change::DataChanged);
}

int ClientDataSet::addListener(Listener listener) {
  listeners_.emplace_back(nextListenerId_, std::move(listener));
  return nextListenerId_++;
}

void ClientDataSet::removeListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void ClientDataSet::notify(Change change) {
  if (disabledCount_ > 0) return;
  // A listener may remove itself while being told.
  auto listeners = listeners_;
  for (auto& [id, listener] : listeners) listener(change);
}

// --- files -------------------------------------------------------------------------------------

void ClientDataSet::saveToFile(const std::string& path) {
  checkBrowseMode();
  DataPacket packet;
  packet.fields = defs_;
  for (const auto& row : rows_) packet.rows.push_back(row->values);
  const std::string bytes = writeDataPacket(packet);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw FileError("Cannot create file \"" + path + "\"");
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw FileError("Cannot write file \"" + path + "\"");
}

void ClientDataSet::loadFromFile(const std::string& path) {
  close();
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FileError("Cannot open file \"" + path + "\"");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw FileError("Cannot read file \"" + path + "\"");
  DataPacket packet;
  try {
    packet = readDataPacket(bytes);
  } catch (const FileError& e) {
    throw FileError(path + ": " + e.what());
  }

  std::vector<int> source;  // packet column of each dataset field
  if (defs_.empty()) {
    defs_ = packet.fields;
    rebuildFields();
    for (std::size_t i = 0; i < defs_.size(); ++i) source.push_back(static_cast<int>(i));
  } else {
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
  }
  std::vector<std::unique_ptr<Row>> rows;
  for (auto& values : packet.rows) {
    auto row = std::make_unique<Row>();
    for (int column : source) row->values.push_back(std::move(values[static_cast<std::size_t>(column)]));
    rows.push_back(std::move(row));
  }
  openWith(std::move(rows));
}

}  // namespace platform::dataset
