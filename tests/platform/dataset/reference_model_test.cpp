// The dataset against a plain reference model: random sequences of operations (walking, inserting,
// appending, editing, posting, cancelling, deleting, filters, indexes, suspended display, reading
// by row) run on both, and after each step the two must agree on the view, the cursor, the state
// and the values read through the fields. A copy of the view kept only from the change notices
// must agree with the view too.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <sstream>

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/text_order.h"

namespace platform::dataset {
namespace {

using State = ClientDataSet::State;
using Values = std::vector<Value>;

// Fields: K and S carry ties for filters and indexes, F a double, N a number unique to each row.
enum { K, S, F, N, kFields };

// One index the test can choose: the field list and direction given to the dataset, and the same
// ordering as (field, descending) pairs for the model.
struct IndexChoice {
  const char* fields;
  bool descending;
  std::vector<std::pair<int, bool>> keys;  // the model's view of it
};

// The empty first entry means no index; the rest sort on fields with ties, on the double F, on two
// fields, and on the unique N.
const IndexChoice kIndexes[] = {
    {"", false, {}},
    {"K", false, {{K, false}}},
    {"K", true, {{K, true}}},
    {"S", false, {{S, false}}},
    {"S", true, {{S, true}}},
    {"F", true, {{F, true}}},
    {"K;S", false, {{K, false}, {S, false}}},
    {"N", true, {{N, true}}},
};

// Nulls first, numbers by value, texts in word order.
int compareModelValues(const Value& a, const Value& b) {
  // Null compares equal to null and below anything else, so under a descending key nulls go last.
  const bool aNull = std::holds_alternative<std::monostate>(a);
  const bool bNull = std::holds_alternative<std::monostate>(b);
  if (aNull || bNull) return aNull == bNull ? 0 : (aNull ? -1 : 1);
  // Both values are taken to hold the same alternative, since each field only ever gets one kind
  // or null.
  if (auto x = std::get_if<std::int64_t>(&a)) {
    auto y = std::get<std::int64_t>(b);
    return *x < y ? -1 : (*x > y ? 1 : 0);
  }
  if (auto x = std::get_if<double>(&a)) {
    auto y = std::get<double>(b);
    return *x < y ? -1 : (*x > y ? 1 : 0);
  }
  return compareText(std::get<std::string>(a), std::get<std::string>(b));
}

// The behaviour written out plainly: rows in a vector in their own order, and the view worked out
// again whenever it is needed.
class Model {
 public:
  // A stored row; its id is never reused, and its position in rows decides ties in the view.
  struct Row {
    int id;
    Values values;
  };

  bool active = true;
  State state = State::Browse;
  std::vector<Row> rows;
  std::optional<int> current;  // id of the current row
  bool eof = true;
  bool bof = true;
  Values buffer;
  std::optional<int> insertBefore;  // id; none: at the end
  // Where the pending new row sits among the shown rows, from 0 up to the view size.
  int pendingAt = 0;
  // Set by set; decides whether leaving edit or insert mode posts or cancels.
  bool modified = false;
  std::optional<std::int64_t> filterNumber;  // "K = n"
  bool filtered = false;
  std::vector<std::pair<int, bool>> keys;
  int nextId = 1;

  bool editing() const { return state == State::Edit || state == State::Insert; }

  const Row& row(int id) const {
    return *std::find_if(rows.begin(), rows.end(), [id](const Row& r) { return r.id == id; });
  }

  bool passes(const Row& r) const {
    // With the filter off or no number set, every row passes; a null or non-integer K never
    // matches a number.
    if (!filtered || !filterNumber) return true;
    const auto* k = std::get_if<std::int64_t>(&r.values[K]);
    return k != nullptr && *k == *filterNumber;
  }

  // All rows in the current order, or only those the filter lets through.
  std::vector<int> ordered(bool onlyVisible) const {
    std::vector<const Row*> list;
    for (const Row& r : rows)
      if (!onlyVisible || passes(r)) list.push_back(&r);
    // stable_sort keeps the vector order of rows among ties, so with no keys the view is simply
    // that order.
    std::stable_sort(list.begin(), list.end(), [this](const Row* a, const Row* b) {
      for (auto [field, descending] : keys) {
        const int c = compareModelValues(a->values[field], b->values[field]);
        if (c != 0) return descending ? c > 0 : c < 0;
      }
      return false;
    });
    std::vector<int> ids;
    for (const Row* r : list) ids.push_back(r->id);
    return ids;
  }
  std::vector<int> view() const { return ordered(true); }

  // Returns the view size when the id is not visible.
  int position(int id) const {
    auto v = view();
    return static_cast<int>(std::find(v.begin(), v.end(), id) - v.begin());
  }

  // What a view shows: the visible rows, with the pending new row at its place; the current row
  // with its pending edit.
  std::vector<Values> shown() const {
    std::vector<Values> out;
    for (int id : view()) out.push_back(state == State::Edit && current == id ? buffer : row(id).values);
    // The pending new row is not in rows, so it is spliced in at pendingAt; for example, view ids
    // [5,7] with pendingAt 1 show row 5, the buffer, then row 7.
    if (state == State::Insert) out.insert(out.begin() + pendingAt, buffer);
    return out;
  }
  // In insert mode the pending row is current; otherwise this gives -1 when there is no current
  // row.
  int currentViewRow() const {
    if (state == State::Insert) return pendingAt;
    return current ? position(*current) : -1;
  }
  Values fieldValues() const {
    if (editing()) return buffer;
    if (current) return row(*current).values;
    // With no current row, every field reads null.
    return Values(kFields);
  }

  // Each move first settles a pending edit: it is posted if a value was set and dropped otherwise.
  void checkBrowseMode() {
    if (!editing()) return;
    if (modified)
      post();
    else
      cancel();
  }

  void first() {
    checkBrowseMode();
    auto v = view();
    current = v.empty() ? std::nullopt : std::optional<int>(v.front());
    bof = true;
    eof = v.empty();
  }
  void last() {
    checkBrowseMode();
    auto v = view();
    current = v.empty() ? std::nullopt : std::optional<int>(v.back());
    eof = true;
    bof = v.empty();
  }
  void next() {
    checkBrowseMode();
    // Moving forward always clears bof; at the last row the current row stays and only eof is
    // raised.
    bof = false;
    auto v = view();
    const int at = current ? position(*current) : -1;
    if (current && at + 1 < static_cast<int>(v.size())) {
      current = v[static_cast<std::size_t>(at + 1)];
      eof = false;
    } else {
      eof = true;
    }
  }
  void prior() {
    checkBrowseMode();
    // Mirror of next: eof clears, and at the first row only bof is raised.
    eof = false;
    auto v = view();
    const int at = current ? position(*current) : -1;
    if (current && at > 0) {
      current = v[static_cast<std::size_t>(at - 1)];
      bof = false;
    } else {
      bof = true;
    }
  }
  void setRecNo(int recNo) {
    checkBrowseMode();
    auto v = view();
    if (v.empty()) return;
    // recNo is 1-based and clamped, so 0 picks the first row and anything past the end picks the
    // last; an empty view leaves the cursor as it was.
    current = v[static_cast<std::size_t>(std::clamp(recNo, 1, static_cast<int>(v.size())) - 1)];
    eof = bof = false;
  }
  void moveToViewRow(int viewRow) {
    // The target is resolved before the pending row is settled, since posting can reorder or hide
    // rows and change what a view row number means.
    std::optional<int> target;  // none: the pending row
    if (!(state == State::Insert && viewRow == pendingAt)) {
      auto v = view();
      // Shown rows after the pending one sit one place lower in the view: with pendingAt 1, view
      // row 2 is view index 1.
      const int at = state == State::Insert && viewRow > pendingAt ? viewRow - 1 : viewRow;
      target = v[static_cast<std::size_t>(at)];
    }
    checkBrowseMode();
    // If the target is the pending row, or posting hid the target, the cursor stays where settling
    // left it.
    if (target && passes(row(*target))) current = target;
    eof = bof = !current;
  }

  void startNew(std::optional<int> before, int at) {
    insertBefore = before;
    pendingAt = at;
    buffer.assign(kFields, Value{});
    modified = false;
    state = State::Insert;
  }
  void insert() {
    checkBrowseMode();
    // The new row takes the current row's place and pushes it down one; with no current row it
    // goes first.
    startNew(current, current ? position(*current) : 0);
  }
  void append() {
    checkBrowseMode();
    startNew(std::nullopt, static_cast<int>(view().size()));
  }
  void edit() {
    if (editing()) return;
    // Edit with no current row starts a new row instead.
    if (!current) {
      insert();
      return;
    }
    buffer = row(*current).values;
    modified = false;
    state = State::Edit;
  }
  void set(int field, Value value) {
    buffer[static_cast<std::size_t>(field)] = std::move(value);
    modified = true;
  }

  // A stored row that the filter hides gives way to the first visible row after it, or the last.
  void placeAfterStore(int id) {
    if (passes(row(id))) {
      current = id;
    } else {
      auto all = ordered(false);
      auto v = view();
      current = v.empty() ? std::nullopt : std::optional<int>(v.back());
      // Walks the full order from the stored row onward; for example, full order [3,8,5] with view
      // [3,5] after storing hidden row 8 lands on 5.
      for (auto it = std::find(all.begin(), all.end(), id) + 1; it < all.end(); ++it)
        if (std::find(v.begin(), v.end(), *it) != v.end()) {
          current = *it;
          break;
        }
    }
    eof = bof = !current;
  }
  void post() {
    if (state == State::Insert) {
      const int id = nextId++;
      // A new row goes into rows just before the row it was inserted before, or at the end for
      // append, which fixes its place among ties.
      auto at = insertBefore ? std::find_if(rows.begin(), rows.end(),
                                            [&](const Row& r) { return r.id == *insertBefore; })
                             : rows.end();
      rows.insert(at, Row{id, buffer});
      leaveEditing();
      placeAfterStore(id);
    } else if (state == State::Edit) {
      std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.id == *current; })->values = buffer;
      leaveEditing();
      placeAfterStore(*current);
    }
  }
  void cancel() {
    if (editing()) leaveEditing();
  }
  void leaveEditing() {
    state = State::Browse;
    buffer.clear();
    insertBefore.reset();
    modified = false;
  }
  // False when the dataset must refuse (no current row).
  bool remove() {
    // Deleting the pending new row only drops it and always succeeds.
    if (state == State::Insert) {
      cancel();
      return true;
    }
    // A pending edit is thrown away before the stored row is removed.
    if (state == State::Edit) cancel();
    if (!current) return false;
    // The view position is taken before erasing, so the row that slides into it becomes current,
    // or the new last row: deleting b from [a,b,c] makes c current, and deleting c makes b
    // current.
    const int at = position(*current);
    std::erase_if(rows, [&](const Row& r) { return r.id == *current; });
    auto v = view();
    current =
        v.empty()
            ? std::nullopt
            : std::optional<int>(v[static_cast<std::size_t>(std::min(at, static_cast<int>(v.size()) - 1))]);
    eof = bof = !current;
    return true;
  }
  void refilter() {
    auto v = view();
    // A filter change always returns to the first visible row.
    current = v.empty() ? std::nullopt : std::optional<int>(v.front());
    bof = true;
    eof = v.empty();
  }
  void setFilter(std::optional<std::int64_t> number) {
    checkBrowseMode();
    filterNumber = number;
    refilter();
  }
  void setFiltered(bool on) {
    checkBrowseMode();
    filtered = on;
    refilter();
  }
  void setIndex(const IndexChoice& choice) {
    checkBrowseMode();
    keys = choice.keys;
    // Changing the index keeps the current row, and clears eof and bof only when there is one.
    if (current) eof = bof = false;
  }
  void emptyDataSet() {
    // Rows go, but nextId keeps counting, so ids stay unique.
    cancel();
    rows.clear();
    current.reset();
    eof = bof = true;
  }
};

// A copy of the view kept from the notices alone.
struct Replay {
  // Listens to ds and keeps a copy of its shown rows from notices, reading values only for the
  // rows a notice names.
  ClientDataSet& ds;
  std::vector<Values> rows;
  int current = -1;
  std::vector<std::string> faults;

  Values read(int viewRow) const {
    Values values;
    for (int f = 0; f < kFields; ++f) values.push_back(ds.valueAt(viewRow, f));
    return values;
  }
  void readAll() {
    rows.clear();
    for (int i = 0; i < ds.rowCount(); ++i) rows.push_back(read(i));
    current = ds.currentViewRow();
  }
  void hear(const ClientDataSet::Notice& n) {
    using Kind = ClientDataSet::Notice::Kind;
    switch (n.kind) {
      case Kind::RowsInserted:
        // Rows are read once the dataset already shows them, so read(i) picks up the new row's
        // values at index i.
        for (int i = n.first; i <= n.last; ++i) rows.insert(rows.begin() + i, read(i));
        break;
      case Kind::RowsRemoved:
        // first and last are inclusive bounds.
        rows.erase(rows.begin() + n.first, rows.begin() + n.last + 1);
        break;
      case Kind::RowsChanged:
        for (int i = n.first; i <= n.last; ++i) rows[static_cast<std::size_t>(i)] = read(i);
        break;
      case Kind::Reset:
        readAll();
        break;
      case Kind::CurrentChanged:
        current = ds.currentViewRow();
        break;
      case Kind::StateChanged:
        break;
    }
    // Each notice leaves the copy as long as the view is at that moment.
    if (static_cast<int>(rows.size()) != ds.rowCount()) faults.push_back("row count differs after a notice");
  }
};

std::string describe(const Value& v) {
  if (std::holds_alternative<std::monostate>(v)) return "null";
  if (auto i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (auto d = std::get_if<double>(&v)) return std::to_string(*d);
  return "'" + std::get<std::string>(v) + "'";
}

std::string describe(const std::vector<Values>& rows) {
  std::string out;
  for (const auto& r : rows) {
    out += "[";
    for (const auto& v : r) out += describe(v) + " ";
    out += "] ";
  }
  return out;
}

class ReferenceModel : public testing::TestWithParam<unsigned> {};

TEST_P(ReferenceModel, RandomOperationsAgreeWithThePlainModel) {
  // Seeding from the parameter makes each failing run repeatable from the seed in its message.
  std::mt19937 random(GetParam());
  // chance(30) is true for about 30 draws in 100; pick(n) gives 0 to n-1.
  auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

  ClientDataSet ds("cdsModel");
  ds.addField({"K", FieldKind::Integer});
  ds.addField({"S", FieldKind::String, 10});
  ds.addField({"F", FieldKind::Float});
  ds.addField({"N", FieldKind::Integer});
  ds.createDataSet();
  Model model;
  Replay replay{ds};
  const int listener = ds.addListener([&](const ClientDataSet::Notice& n) { replay.hear(n); });
  replay.readAll();
  int suspended = 0;
  int unique = 1000;

  auto randomValue = [&](int field) -> Value {
    if (chance(15)) return Value{};
    switch (field) {
      case K:
        return Value{std::int64_t{pick(4)}};
      case S: {
        // Short texts with case differences and one non-ASCII byte, ordered in the model by
        // compareText.
        static const char* const texts[] = {"a", "B", "\xE1", "b", "ab", "A"};
        return Value{std::string(texts[pick(6)])};
      }
      case F: {
        static const double numbers[] = {-0.5, 0.0, 2.25, 7.0};
        return Value{numbers[pick(4)]};
      }
      default:
        // N always gets a fresh number, so the index on N never ties.
        return Value{std::int64_t{unique++}};
    }
  };
  // Routes a value to the field setter for its alternative, and a null to clear.
  auto write = [&](int field, const Value& value) {
    Field& f = ds.field(field);
    if (std::holds_alternative<std::monostate>(value))
      f.clear();
    else if (auto i = std::get_if<std::int64_t>(&value))
      f.setInteger(*i);
    else if (auto d = std::get_if<double>(&value))
      f.setFloat(*d);
    else
      f.setString(std::get<std::string>(value));
  };

  int largest = 0;
  for (int step = 0; step < 800; ++step) {
    std::string op;
    // Draws 0 to 999, and each branch takes a slice: for example, first below 80 (8%) and next
    // from 80 to 179 (10%).
    const int kind = pick(1000);
    if (kind < 80) {
      op = "first";
      ds.first();
      model.first();
    } else if (kind < 180) {
      op = "next";
      ds.next();
      model.next();
    } else if (kind < 220) {
      op = "prior";
      ds.prior();
      model.prior();
    } else if (kind < 240) {
      op = "last";
      ds.last();
      model.last();
    } else if (kind < 270) {
      // Picks 0 to size+1, so both clamping ends are hit.
      const int recNo = pick(static_cast<int>(model.view().size()) + 2);
      op = "setRecNo " + std::to_string(recNo);
      ds.setRecNo(recNo);
      model.setRecNo(recNo);
    } else if (kind < 310) {
      // Often the current row itself, which a pending edit may move or hide.
      const int count = static_cast<int>(model.shown().size());
      // Picks the current view row, or any row from 0 to count with a 10% shift by -1, so -1 and
      // count test the out-of-range error.
      const int row = chance(30) && count > 0 ? std::max(model.currentViewRow(), 0)
                                              : pick(count + 1) - (chance(10) ? 1 : 0);
      op = "moveToViewRow " + std::to_string(row);
      if (row < 0 || row >= count) {
        // An out-of-range row must throw and leave the model untouched.
        EXPECT_THROW(ds.moveToViewRow(row), DataSetError) << op;
      } else {
        ds.moveToViewRow(row);
        model.moveToViewRow(row);
      }
    } else if (kind < 460) {
      // A new row, before the current one or at the end, usually with values and often posted.
      const bool atEnd = chance(20);
      op = atEnd ? "append" : "insert";
      if (atEnd) {
        ds.append();
        model.append();
      } else {
        ds.insert();
        model.insert();
      }
      // Most new rows get a unique N and some random other fields; the rest stay untouched, so a
      // later move drops them.
      if (chance(90)) {
        const Value id{std::int64_t{unique++}};
        write(N, id);
        model.set(N, id);
        for (int field : {K, S, F}) {
          if (!chance(70)) continue;
          const Value value = randomValue(field);
          write(field, value);
          model.set(field, value);
        }
      }
      if (chance(50)) {
        op += " post";
        ds.post();
        model.post();
      }
    } else if (kind < 520) {
      op = "edit";
      ds.edit();
      model.edit();
    } else if (kind < 640) {
      const int field = pick(kFields);
      const Value value = randomValue(field);
      op = "set " + std::to_string(field) + " " + describe(value);
      // Setting a field outside edit or insert mode must throw.
      if (!model.editing()) {
        EXPECT_THROW(write(field, value), DataSetError) << op;
      } else {
        write(field, value);
        model.set(field, value);
      }
    } else if (kind < 700) {
      op = "post";
      ds.post();
      model.post();
    } else if (kind < 740) {
      op = "cancel";
      ds.cancel();
      model.cancel();
    } else if (kind < 770) {
      op = "delete";
      // The model decides whether there is a row to delete; the dataset must throw exactly when
      // the model refuses.
      if (model.remove())
        ds.remove();
      else
        EXPECT_THROW(ds.remove(), DataSetError);
    } else if (kind < 800) {
      const std::optional<std::int64_t> number =
          chance(20) ? std::nullopt : std::optional<std::int64_t>(pick(4));
      op = "filter " + (number ? std::to_string(*number) : std::string("none"));
      // No number clears the filter text; a number becomes the expression K = n, which the model
      // matches as filterNumber.
      ds.setFilter(number ? "K = " + std::to_string(*number) : "");
      model.setFilter(number);
    } else if (kind < 840) {
      const bool on = chance(30);
      op = on ? "filtered" : "unfiltered";
      ds.setFiltered(on);
      model.setFiltered(on);
    } else if (kind < 900) {
      const IndexChoice& choice = kIndexes[pick(static_cast<int>(std::size(kIndexes)))];
      op = std::string("index ") + choice.fields + (choice.descending ? " desc" : "");
      // The empty-fields entry turns the index off.
      if (*choice.fields) {
        ds.clearIndexDefs();
        ds.addIndexDef({"ix", choice.fields, choice.descending});
        ds.setIndexName("ix");
      } else {
        ds.setIndexName("");
      }
      model.setIndex(choice);
    } else if (kind < 940) {
      // suspended counts nested disableControls calls, so enable is only called while one is
      // pending.
      if (suspended > 0 && chance(60)) {
        op = "enableControls";
        ds.enableControls();
        --suspended;
      } else {
        op = "disableControls";
        ds.disableControls();
        ++suspended;
      }
    } else if (kind < 960) {
      op = "fill";
      // Ten appended, posted rows with a fresh N each, to grow the dataset.
      for (int n = 0; n < 10; ++n) {
        ds.append();
        model.append();
        for (int field : {K, S, F, N}) {
          const Value value = field == N ? Value{std::int64_t{unique++}} : randomValue(field);
          write(field, value);
          model.set(field, value);
        }
        ds.post();
        model.post();
      }
    } else if (kind < 995) {
      op = "walk";
      // While the dataset is still walking, the model must not already be at eof.
      for (ds.first(), model.first(); !ds.eof(); ds.next(), model.next()) ASSERT_FALSE(model.eof);
    } else {
      op = "emptyDataSet";
      ds.emptyDataSet();
      model.emptyDataSet();
    }

    const std::string where =
        "seed " + std::to_string(GetParam()) + " step " + std::to_string(step) + ": " + op;
    ASSERT_EQ(ds.state(), model.state) << where;
    ASSERT_EQ(ds.eof(), model.eof) << where;
    ASSERT_EQ(ds.bof(), model.bof) << where;
    ASSERT_EQ(ds.recordCount(), static_cast<int>(model.view().size())) << where;
    // recNo is 0 while inserting or with no current row, and otherwise the 1-based view position.
    ASSERT_EQ(ds.recNo(),
              model.state == State::Insert || !model.current ? 0 : model.position(*model.current) + 1)
        << where;
    ASSERT_EQ(ds.currentViewRow(), model.currentViewRow()) << where;
    const auto shown = model.shown();
    std::vector<Values> actual;
    // Rows are read straight from the dataset by view row and must match what the model shows,
    // pending row included.
    for (int i = 0; i < ds.rowCount(); ++i) actual.push_back(replay.read(i));
    ASSERT_EQ(describe(actual), describe(shown)) << where;
    const Values expected = model.fieldValues();
    for (int f = 0; f < kFields; ++f) {
      // Each field's text must equal that field's own formatting of the model's value, so
      // formatting differences cannot hide a mismatch.
      const Field& field = std::as_const(ds).field(f);
      ASSERT_EQ(field.asString(), field.textOf(expected[static_cast<std::size_t>(f)]))
          << where << " field " << f;
    }
    // While controls are disabled, notices are held back, so the replay copy is checked only when
    // none are pending.
    if (suspended == 0) {
      ASSERT_EQ(describe(replay.rows), describe(shown)) << where;
      ASSERT_EQ(replay.current, model.currentViewRow()) << where;
    }
    // The message is built only when the assertion fails, so front() is reached only when a fault
    // is listed.
    ASSERT_TRUE(replay.faults.empty()) << where << ": " << replay.faults.front();
    largest = std::max(largest, static_cast<int>(model.rows.size()));
  }
  // Guards against seeds that never build enough rows to exercise ordering and deletion.
  EXPECT_GE(largest, 30) << "the run never grew the dataset";
  ds.removeListener(listener);
}

// Seeds 1 to 40, each running 800 steps.
INSTANTIATE_TEST_SUITE_P(Seeds, ReferenceModel, testing::Range(1u, 41u));

}  // namespace
}  // namespace platform::dataset
