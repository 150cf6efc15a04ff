#include "platform/ui/db_memo.h"

#include "platform/ui/error_box.h"
#include "platform/ui/text_codec.h"

namespace platform::ui {

using dataset::ClientDataSet;

std::string lineBreakOf(const std::string& bytes) {
  if (bytes.find("\r\n") != std::string::npos) return "\r\n";
  if (bytes.find('\n') != std::string::npos) return "\n";
  return "\r\n";
}

QString memoTextForQt(const std::string& bytes) {
  QString text = fromWindows1252(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

std::string memoTextFromQt(const QString& text, const std::string& lineBreak) {
  QString plain = text;
  plain.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
  const std::string bytes = toWindows1252(plain);
  if (lineBreak == "\n") return bytes;
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  for (char c : bytes) {
    if (c == '\n')
      out += lineBreak;
    else
      out += c;
  }
  return out;
}

DbMemo::DbMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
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

void DbMemo::load() {
  std::string bytes;
  bool usable = false;
  if (dataSet_ != nullptr && dataSet_->active()) {
    if (const dataset::Field* field = dataSet_->findField(fieldName_)) {
      bytes = field->asString();
      usable = true;
    }
  }
  lineBreak_ = lineBreakOf(bytes);
  const QString text = memoTextForQt(bytes);
  setReadOnly(!usable);
  if (text == toPlainText()) return;
  loading_ = true;
  setPlainText(text);
  loading_ = false;
}

void DbMemo::typed() {
  if (loading_ || dataSet_ == nullptr) return;
  writing_ = true;
  const bool ok = guarded([&] {
    dataset::Field& field = dataSet_->fieldByName(fieldName_);
    dataSet_->edit();
    field.setString(fieldText());
  });
  writing_ = false;
  // What could not be written is not shown as if it had been.
  if (!ok) load();
}

std::string DbMemo::fieldText() const {
  return memoTextFromQt(document()->toRawText(), lineBreak_);
}

}  // namespace platform::ui
