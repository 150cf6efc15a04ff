#pragma once
// The data-aware memo: shows a text field of the dataset's current row and writes what is typed
// into it (the dataset goes into edit mode at the first change, as the platform's memo does).
//
// Line breaks: the text is shown with Qt's line breaks and written back with the ones the field's
// text used (CR LF when it had none). A text that is not changed is never written, so its bytes stay
// exactly as they were.

#include <QPlainTextEdit>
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
  std::string fieldText() const;

 private:
  void load();
  void typed();
  void release();

  dataset::ClientDataSet* dataSet_ = nullptr;
  std::string fieldName_;
  int listenerId_ = 0;
  std::string lineBreak_ = "\r\n";
  bool loading_ = false;
  bool writing_ = false;
};

// Text with CR LF or LF line breaks as Qt shows it, and back.
QString memoTextForQt(const std::string& bytes);
std::string memoTextFromQt(const QString& text, const std::string& lineBreak);
// The line break a text uses: CR LF when it has one, LF when it has only those, else CR LF.
std::string lineBreakOf(const std::string& bytes);

}  // namespace platform::ui
