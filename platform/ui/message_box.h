#pragma once
// Message boxes and dialogs.
//
// With a running QApplication (on its thread) a real modal box is shown. Without one (tag runs,
// the tax library inside a host with no display) the text goes to stderr and the box's default
// answer is taken, so nothing ever waits for a person who is not there.
// Tests install a handler that records the boxes and answers them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace platform::ui {

// The window that owns a box: the box is modal to it and centred over it. None: no owner.
using WindowHandle = QWidget*;

enum class Icon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct MessageBox {
  std::string caption;  // Windows-1252
  std::string text;     // Windows-1252
  // The text as stderr shows it, where it names what a person typed: already in the terminal's
  // encoding, so that characters Windows-1252 does not hold come back as typed. Empty: the text.
  std::string terminalText = {};
  Icon icon = Icon::None;
  Buttons buttons = Buttons::Ok;
  Answer defaultAnswer = Answer::Ok;
  WindowHandle owner = nullptr;
};

// A box's text as one line: each run of line breaks (CR, LF, CR LF, as boxes break their lines)
// becomes "; ", or a blank after a colon; breaks at either end are dropped.
std::string oneLine(const std::string& text);

// Shows the box and returns the answer.
Answer show(const MessageBox& box);
// What a box does with no display: its caption and text on one line of stderr, then its default.
Answer showOnStderr(const MessageBox& box);

// The common shapes.
void showMessage(const std::string& text);  // plain box, OK
void showError(const std::string& text, const std::string& caption = "Erro");
bool confirm(const std::string& text, const std::string& caption = "Confirma\xe7\xe3o",
             Answer defaultAnswer = Answer::Yes);

// A box described by the Windows message-box style flags (MB_OK, MB_YESNO, MB_ICONERROR, ...).
// Answers map to the Windows result codes: 1 OK, 2 Cancel, 6 Yes, 7 No.
int showWithStyle(const std::string& caption, const std::string& text, std::uint32_t style,
                  WindowHandle owner = nullptr);

// Replaces how boxes are shown; returns the previous handler. An empty handler restores the default.
using Handler = std::function<Answer(const MessageBox&)>;
Handler setHandler(Handler handler);

// Records every box while it lives and answers from a queue (then with each box's default).
class MessageRecorder {
 public:
  MessageRecorder();
  ~MessageRecorder();
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  void queueAnswer(Answer answer) { answers_.push_back(answer); }
  const std::vector<MessageBox>& boxes() const { return boxes_; }
  void clear() { boxes_.clear(); }

 private:
  std::vector<MessageBox> boxes_;
  std::vector<Answer> answers_;
  Handler previous_;
};

}  // namespace platform::ui
