#pragma once
// The data-aware memo: shows a text field of the dataset's current row and writes what is typed
// into it (the dataset goes into edit mode at the first change, as the platform's memo does).
//
// Line breaks: only what the person changes is rewritten. Every other byte of the field's text stays
// as it was, line breaks of any kind (CR LF, a lone LF, a lone CR) included; a line break the person
// types is CR LF, the platform's. A text that is not changed is never written.

#include <QPlainTextEdit>
#include <climits>
#include <string>

#include "platform/dataset/client_dataset.h"

namespace platform::ui {

class DbMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit DbMemo(QWidget* parent = nullptr);
  ~DbMemo() override;

  // Binds the memo to a field of a dataset (null: to nothing).
  void bind(dataset::ClientDataSet* dataSet, std::string fieldName);

  // The text shown, as the bytes it would write.
  const std::string& fieldText() const { return bytes_; }

 private:
  void load();
  void typed();
  void release();
  // The text shown now, one character per line break.
  QString shownNow() const;

  dataset::ClientDataSet* dataSet_ = nullptr;
  std::string fieldName_;
  int listenerId_ = 0;
  // The field's text as last loaded or written, and how it is shown (one character per line break).
  std::string bytes_;
  QString shown_;
  // Where the document reported its first change since then: where the same characters repeat
  // around a change, it places the change where the person made it.
  int changedFrom_ = INT_MAX;
  bool loading_ = false;
  bool writing_ = false;
};

// The text as a memo shows it: each line break (CR LF, a lone LF or a lone CR) one '\n'.
QString memoTextForQt(const std::string& bytes);

}  // namespace platform::ui
