#pragma once
// The in-memory client dataset: rows held in memory with a current row, insertion before the
// current row, a simple filter, index definitions that choose the walking order, bound views that
// can be suspended, and saving to and loading from XML data-packet files.
//
// Walking: first() .. next() until eof(). At the end eof() is true and the last row stays the
// current row; an empty dataset has no current row and every field reads null.
// Moving (first, next, prior, last, setRecNo, moveToViewRow) and insert() post a pending edit
// first; a pending row in which no field was set is dropped instead.
//
// Posting, moving, inserting and deleting cost O(log n) at most, whatever the filter and index;
// choosing a filter or an index re-sorts once, O(n log n).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dataset/data_packet.h"
#include "platform/dataset/errors.h"
#include "platform/dataset/field.h"
#include "platform/dataset/row_list.h"
#include "platform/dataset/row_order.h"
#include "platform/dataset/row_view.h"

namespace platform::db {
class Query;
}

namespace platform::dataset {

struct IndexDef {
  std::string name;
  std::string fields;  // field name; several are separated by ';'
  bool descending = false;
};

class ClientDataSet {
 public:
  enum class State { Inactive, Browse, Edit, Insert };

  // What a bound view is told, once the change is made. Row numbers count the rows of the view
  // (see rowCount()); at each notice, rowCount() and valueAt() already show the view as it stands
  // after that notice, so a copy of the view that applies the notices in turn stays equal to it.
  //   RowsInserted   the rows now at first..last are new
  //   RowsRemoved    the rows that were at first..last are gone
  //   RowsChanged    the values of the rows at first..last changed
  //   Reset          anything may have changed: read it all again, the current row included
  //   CurrentChanged the cursor moved: read currentViewRow()
  //   StateChanged   read state()
  // A row that moves (a posted row that takes another place in the index) is removed, then
  // inserted. Listeners must not change the dataset while being told.
  struct Notice {
    enum class Kind { RowsInserted, RowsRemoved, RowsChanged, Reset, CurrentChanged, StateChanged };
    Kind kind;
    int first = -1;
    int last = -1;
    bool operator==(const Notice&) const = default;
  };
  using Listener = std::function<void(const Notice&)>;

  explicit ClientDataSet(std::string name = {});
  ~ClientDataSet();
  ClientDataSet(const ClientDataSet&) = delete;
  ClientDataSet& operator=(const ClientDataSet&) = delete;

  // The component name ("cdsDecisoes"), used in messages.
  const std::string& name() const { return name_; }

  // --- structure -------------------------------------------------------------------------------
  // Declares a field. Only while the dataset is closed.
  Field& addField(FieldDef def);
  const std::vector<FieldDef>& fieldDefs() const { return defs_; }
  int fieldCount() const { return static_cast<int>(fields_.size()); }
  // A const dataset gives read-only fields; values are written through a dataset that may change.
  Field& field(int index) { return *fields_.at(static_cast<std::size_t>(index)); }
  const Field& field(int index) const { return *fields_.at(static_cast<std::size_t>(index)); }
  // Lookup by name ignoring case. fieldByName raises "<name>: Field 'X' not found".
  Field* findField(std::string_view name);
  const Field* findField(std::string_view name) const;
  Field& fieldByName(std::string_view name);
  const Field& fieldByName(std::string_view name) const;

  // --- opening -------------------------------------------------------------------------------
  // Opens the dataset empty with its declared fields.
  void createDataSet();
  // Closes the dataset: its rows and any pending edit are dropped. Fields, filter and index
  // definitions stay.
  void close();
  bool active() const { return state_ != State::Inactive; }
  State state() const { return state_; }
  // Removes every row; the dataset stays open.
  void emptyDataSet();

  // Replaces fields and rows by the columns and rows of an open query (all rows are read) and
  // opens the dataset on its first row. Field references taken before stay valid only for fields
  // declared with addField: the fields of a filled dataset are made anew by each fill.
  // `beforeEachRow` may raise to give up a long fill (a stop request); the dataset then stays
  // closed.
  void fillFromQuery(platform::db::Query& query, const std::function<void()>& beforeEachRow = {});

  // --- walking -------------------------------------------------------------------------------
  void first();
  void next();
  void prior();
  void last();
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  bool isEmpty() const;
  // Number of rows that the filter lets through.
  int recordCount() const;
  // 1-based position of the current row in the current order; 0 when there is none.
  int recNo() const;
  void setRecNo(int recNo);
  // The current stored row's identity, which no other row of this dataset ever has (rows read
  // anew get new ones); 0 when there is none, and for a new row not yet posted.
  std::uint64_t currentRowId() const;

  // --- reading by row, for views -----------------------------------------------------------
  // The rows of the view: the rows the filter lets through, in the current order, and while a new
  // row is pending (Insert), that row where it was started: before the row that was current, or
  // last when appended. Nothing here moves the cursor or posts; each read costs O(log n). A closed
  // dataset shows no rows.
  int rowCount() const;
  // The row of the cursor (the pending new row while inserting); -1 when there is none.
  int currentViewRow() const;
  // A field's value in a row of the view; the current row shows its pending edit. Raises
  // DataSetError for a row or field that does not exist.
  const Value& valueAt(int viewRow, int fieldIndex) const;
  // The same value as text, as Field::asString shows it.
  std::string textAt(int viewRow, int fieldIndex) const;
  // Makes the row shown at viewRow current, as a grid does when its current row changes: a pending
  // edit is posted first, then the cursor goes to that row (if the post hid it, the cursor stays
  // where the post left it).
  void moveToViewRow(int viewRow);

  // --- editing -------------------------------------------------------------------------------
  // Starts a new row that will be placed before the current row (at the end when there is none).
  void insert();
  // Starts a new row that will be placed after the last row.
  void append();
  // Starts editing the current row; on an empty dataset starts a new row instead.
  void edit();
  // Stores the pending row; a new row becomes the current row.
  void post();
  void cancel();
  // Deletes the current row; the next row (or the new last row) becomes current.
  void remove();
  // Posts the pending edit, if any (a pending row in which nothing was set is dropped).
  void checkBrowseMode();
  // A field of the pending row was set (a pending row that is not modified is dropped on leaving).
  bool modified() const { return modified_; }
  // Grows with every change of the rows: a row posted (a new one, or an edit in which a field was
  // set), a row deleted, the dataset emptied, opened or closed. Moving, sorting and filtering leave
  // it as it is; so does a pending edit until it is posted.
  std::uint64_t revision() const { return revision_; }

  // --- filter --------------------------------------------------------------------------------
  // Filter text of the form "<field> = <integer>". Both setters go to the first row.
  void setFilter(std::string text);
  const std::string& filter() const { return filterText_; }
  void setFiltered(bool filtered);
  bool filtered() const { return filtered_; }

  // --- indexes -------------------------------------------------------------------------------
  void addIndexDef(IndexDef def);
  // The current index keeps its order until another index name is chosen.
  void clearIndexDefs();
  const std::vector<IndexDef>& indexDefs() const { return indexDefs_; }
  // Makes the named index definition current and re-sorts; "" returns to the order of the rows.
  // The current row stays current.
  void setIndexName(const std::string& name);
  const std::string& indexName() const { return indexName_; }

  // --- bound views -----------------------------------------------------------------------------
  // While disabled (counted), views are not told anything; the last enable tells Reset.
  void disableControls();
  void enableControls();
  bool controlsDisabled() const { return disabledCount_ > 0; }
  int addListener(Listener listener);
  void removeListener(int id);

  // --- files ---------------------------------------------------------------------------------
  // Writes all rows, in the order of the rows, as an XML data packet. Posts a pending edit first.
  void saveToFile(const std::string& path);
  // Closes the dataset, reads the packet and opens the dataset with its rows. A dataset with
  // declared fields requires the packet to carry each of them with the same type and size; one
  // without takes the packet's fields. Only a regular file of at most kPacketFileLimit bytes is
  // read. On failure the dataset stays closed.
  void loadFromFile(const std::string& path);
  // The two halves of loadFromFile, for replacing several datasets all or none (read every file,
  // then open each): the packet of a file with its fields and values fitted to this dataset, read
  // without changing the dataset (raises FileError as loadFromFile does), and opening the dataset
  // with such a packet in place of its rows (a pending edit is dropped).
  DataPacket readPacketFile(const std::string& path) const;
  void openFrom(DataPacket packet);
  // Packets hold rule sets: thousands of decisions with long formulas fit many times over.
  static constexpr std::size_t kPacketFileLimit = 128 * 1024 * 1024;

 private:
  friend class Field;
  struct Filter;

  const Value& readValue(int index) const;
  void writeValue(int index, Value value);
  void checkActive() const;
  void rebuildFields();
  int findDef(std::string_view name) const;
  std::vector<SortKey> sortKeysOf(const std::string& indexName) const;

  const Filter* activeFilter() const;
  std::optional<std::pair<int, std::int64_t>> filterKey() const;
  bool passesFilter(const Row& row) const;
  void refilter(bool viewChanges);
  bool viewLess(const Row& a, const Row& b) const;
  bool sortKeyChanged(const std::vector<Value>& before, const std::vector<Value>& after) const;
  void rebuildView();
  Row* shownAt(int viewRow) const;
  Row* currentRow() const;
  RowView::Place placeOf(const Row& row) const;
  RowView::Place firstShownAfter(const Row& row) const;
  void placeStoredRow(Row& row, int shownAt);
  void startNewRow(Row* before, int shownAt);
  void leaveEditing();
  void openWith(std::vector<std::unique_ptr<Row>> rows);

  bool telling() const { return disabledCount_ == 0 && !listeners_.empty(); }
  void notify(Notice::Kind kind, int first = -1, int last = -1);

  std::string name_;
  std::vector<FieldDef> defs_;
  std::vector<std::unique_ptr<Field>> fields_;
  RowList rows_;                             // every row, in the order of the rows
  RowView view_;                             // the rows the filter lets through, in the current order
  RowView::Place current_ = RowView::kNone;  // the cursor's row; none only when the view is empty
  bool eof_ = true;
  bool bof_ = true;
  State state_ = State::Inactive;

  std::vector<Value> buffer_;    // the pending row (Edit: of the current row)
  Row* insertBefore_ = nullptr;  // where a new row goes (Insert); null: at the end
  int pendingAt_ = 0;            // where the view shows the new row (Insert)
  bool modified_ = false;
  std::uint64_t revision_ = 0;

  std::string filterText_;
  std::unique_ptr<Filter> filter_;
  bool filtered_ = false;

  std::vector<IndexDef> indexDefs_;
  std::string indexName_;
  std::vector<SortKey> sortKeys_;

  int disabledCount_ = 0;
  int nextListenerId_ = 1;
  std::vector<std::pair<int, Listener>> listeners_;
};

}  // namespace platform::dataset
