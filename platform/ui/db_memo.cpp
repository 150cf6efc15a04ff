#include "platform/ui/db_memo.h"

#include <QTextDocument>
#include <algorithm>

#include "platform/ui/error_box.h"
#include "platform/ui/text_codec.h"

namespace platform::ui {

using dataset::ClientDataSet;

namespace {

// The bytes of the character shown at `at`: a line break (CR LF, or a lone LF or CR) is one.
std::size_t characterLength(const std::string& bytes, std::size_t at) {
  return bytes.compare(at, 2, "\r\n") == 0 ? 2 : 1;
}

// Where the `count`th character shown begins in the bytes.
std::size_t byteOffset(const std::string& bytes, qsizetype count) {
  std::size_t at = 0;
  for (qsizetype i = 0; i < count && at < bytes.size(); ++i) at += characterLength(bytes, at);
  return at;
}

// What the person typed, as bytes: the platform's CR LF for each line break.
std::string typedBytes(const QString& text) {
  std::string out;
  for (char c : toWindows1252(text)) {
    if (c == '\n')
      out += "\r\n";
    else
      out += c;
  }
  return out;
}

}  // namespace

// The text as the memo shows it, each line break one '\n'. Windows-1252 gives one character per byte.
QString memoTextForQt(const std::string& bytes) {
  const QString decoded = fromWindows1252(bytes);
  QString shown;
  shown.reserve(decoded.size());
  for (std::size_t at = 0; at < bytes.size(); at += characterLength(bytes, at))
    shown += bytes[at] == '\r' || bytes[at] == '\n' ? QChar(u'\n') : decoded[static_cast<qsizetype>(at)];
  return shown;
}

DbMemo::DbMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  connect(document(), &QTextDocument::contentsChange, this,
          [this](int position, int, int) { changedFrom_ = std::min(changedFrom_, position); });
  connect(this, &QPlainTextEdit::textChanged, this, [this] { typed(); });
}

DbMemo::~DbMemo() {
  release();
}

void DbMemo::release() {
  if (dataSet_ != nullptr) dataSet_->removeListener(listenerId_);
  dataSet_ = nullptr;
}

void DbMemo::bind(ClientDataSet* dataSet, std::string fieldName) {
  release();
  dataSet_ = dataSet;
  fieldName_ = std::move(fieldName);
  if (dataSet_ != nullptr) {
    listenerId_ = dataSet_->addListener([this](const ClientDataSet::Notice& notice) {
      using Kind = ClientDataSet::Notice::Kind;
      if (writing_) return;
      // Another row, a new content, or a change of the current row's values.
      const int row = dataSet_->currentViewRow();
      if (notice.kind == Kind::RowsChanged && (row < notice.first || row > notice.last)) return;
      if (notice.kind == Kind::StateChanged) return;
      load();
    });
  }
  load();
}

QString DbMemo::shownNow() const {
  QString text = document()->toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  text.replace(QChar::LineSeparator, u'\n');
  return text;
}

void DbMemo::load() {
  std::string bytes;
  bool usable = false;
  if (dataSet_ != nullptr && dataSet_->active()) {
    if (const dataset::Field* field = dataSet_->findField(fieldName_)) {
      bytes = field->asString();
      usable = true;
    }
  }
  bytes_ = std::move(bytes);
  shown_ = memoTextForQt(bytes_);
  setReadOnly(!usable);
  if (shown_ != shownNow()) {
    loading_ = true;
    setPlainText(shown_);
    loading_ = false;
  }
  changedFrom_ = INT_MAX;
}

void DbMemo::typed() {
  if (loading_ || dataSet_ == nullptr) return;
  const QString now = shownNow();
  // The change lies between what stayed at the start and what stayed at the end; the bytes around
  // it are kept as they were.
  const qsizetype limit = std::min(shown_.size(), now.size());
  qsizetype head = 0;
  while (head < limit && head < changedFrom_ && shown_[head] == now[head]) ++head;
  qsizetype tail = 0;
  while (tail < limit - head && shown_[shown_.size() - 1 - tail] == now[now.size() - 1 - tail]) ++tail;
  changedFrom_ = INT_MAX;
  const std::string bytes = bytes_.substr(0, byteOffset(bytes_, head)) +
                            typedBytes(now.mid(head, now.size() - tail - head)) +
                            bytes_.substr(byteOffset(bytes_, shown_.size() - tail));
  shown_ = now;
  if (bytes == bytes_) return;
  writing_ = true;
  const bool ok = guarded([&] {
    dataset::Field& field = dataSet_->fieldByName(fieldName_);
    dataSet_->edit();
    field.setString(bytes);
  });
  writing_ = false;
  // What could not be written is not shown as if it had been.
  if (ok)
    bytes_ = bytes;
  else
    load();
}

}  // namespace platform::ui
