/*
 * Shows a message box by one of three routes: an installed handler if there is one, a Qt dialog
 * when called on a QApplication's thread, or otherwise one line on stderr. The handler is
 * process-wide state read under a mutex, and MessageRecorder swaps it in and out. The convenience
 * functions and showWithStyle only fill a MessageBox and pass it to show.
 */
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <mutex>
#include <utility>

#include "platform/os/stderr_writer.h"
#include "platform/text/encoding.h"
#include "platform/ui/text_codec.h"

namespace platform::ui {
namespace {

// Guards every read and swap of the handler, since show may be called from any thread.
std::mutex handlerMutex;
Handler& currentHandler() {
  static Handler handler;
  return handler;
}

// Without a QApplication, or off its thread, a dialog cannot be shown, so show falls back to
// stderr.
bool guiAvailable() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  return app != nullptr && QThread::currentThread() == app->thread();
}

// Gives the caption of a stderr line when the box has none; Icon::None and any value not listed
// fall through to the last text.
const char* iconName(Icon icon) {
  switch (icon) {
    case Icon::Information:
      return "Informa\xe7\xe3o";
    case Icon::Warning:
      return "Aviso";
    case Icon::Error:
      return "Erro";
    case Icon::Question:
      return "Confirma\xe7\xe3o";
    case Icon::None:
      break;
  }
  return "Mensagem";
}

// Any result other than Ok, Yes or No comes back as Cancel, including a dialog closed without a
// button.
Answer showWithQt(const MessageBox& box) {
  QMessageBox dialog(box.owner);
  dialog.setWindowTitle(fromWindows1252(box.caption));
  dialog.setText(fromWindows1252(box.text));
  switch (box.icon) {
    case Icon::Information:
      dialog.setIcon(QMessageBox::Information);
      break;
    case Icon::Warning:
      dialog.setIcon(QMessageBox::Warning);
      break;
    case Icon::Error:
      dialog.setIcon(QMessageBox::Critical);
      break;
    case Icon::Question:
      dialog.setIcon(QMessageBox::Question);
      break;
    case Icon::None:
      break;
  }
  QMessageBox::StandardButtons buttons;
  switch (box.buttons) {
    case Buttons::Ok:
      buttons = QMessageBox::Ok;
      break;
    case Buttons::OkCancel:
      buttons = QMessageBox::Ok | QMessageBox::Cancel;
      break;
    case Buttons::YesNo:
      buttons = QMessageBox::Yes | QMessageBox::No;
      break;
    case Buttons::YesNoCancel:
      buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      break;
  }
  dialog.setStandardButtons(buttons);
  switch (box.defaultAnswer) {
    case Answer::Ok:
      dialog.setDefaultButton(QMessageBox::Ok);
      break;
    case Answer::Cancel:
      dialog.setDefaultButton(QMessageBox::Cancel);
      break;
    case Answer::Yes:
      dialog.setDefaultButton(QMessageBox::Yes);
      break;
    case Answer::No:
      dialog.setDefaultButton(QMessageBox::No);
      break;
  }
  switch (dialog.exec()) {
    case QMessageBox::Ok:
      return Answer::Ok;
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    default:
      return Answer::Cancel;
  }
}

}  // namespace

// Drops every CR and LF and puts one separator where a run of breaks stood: ": " stays with a
// space, otherwise "; ". Breaks at the start or end leave nothing, so "Erro:\r\nfalta\n\nx\n"
// gives "Erro: falta; x".
std::string oneLine(const std::string& text) {
  std::string line;
  bool broken = false;
  for (const char c : text) {
    if (c == '\r' || c == '\n') {
      broken = true;
      continue;
    }
    if (broken && !line.empty()) line += line.back() == ':' ? " " : "; ";
    broken = false;
    line += c;
  }
  return line;
}

// A terminalText is used as it stands, without ForTerminal; only box.text is converted. Nothing is
// asked, so the default answer is returned.
Answer showOnStderr(const MessageBox& box) {
  // A person reads it on a terminal: in the encoding of the process's locale, one line a box.
  const std::string& caption = box.caption.empty() ? std::string(iconName(box.icon)) : box.caption;
  const std::string text =
      oneLine(box.terminalText.empty() ? platform::text::ForTerminal(box.text) : box.terminalText);
  const std::string line =
      platform::text::ForTerminal("[" + caption + "] ") + text + platform::text::ForTerminal("\n");
  platform::os::WriteToStderr(line);
  return box.defaultAnswer;
}

// The handler is copied under the lock and called outside it, so a handler may call show or
// setHandler without deadlocking.
Answer show(const MessageBox& box) {
  Handler handler;
  {
    std::lock_guard lock(handlerMutex);
    handler = currentHandler();
  }
  if (handler) return handler(box);
  return guiAvailable() ? showWithQt(box) : showOnStderr(box);
}

void showMessage(const std::string& text) {
  show(
      {.caption = "", .text = text, .icon = Icon::None, .buttons = Buttons::Ok, .defaultAnswer = Answer::Ok});
}

void showError(const std::string& text, const std::string& caption) {
  show({.caption = caption,
        .text = text,
        .icon = Icon::Error,
        .buttons = Buttons::Ok,
        .defaultAnswer = Answer::Ok});
}

bool confirm(const std::string& text, const std::string& caption, Answer defaultAnswer) {
  return show({.caption = caption,
               .text = text,
               .icon = Icon::Question,
               .buttons = Buttons::YesNo,
               .defaultAnswer = defaultAnswer}) == Answer::Yes;
}

// The low four bits choose the buttons, the next four the icon, and 0x100 makes the second button
// the default. For example, 0x124 gives Yes/No with a question icon and No as default, and returns
// 6 if Yes is chosen.
int showWithStyle(const std::string& caption, const std::string& text, std::uint32_t style,
                  WindowHandle owner) {
  MessageBox box{.caption = caption, .text = text, .owner = owner};
  switch (style & 0x0Fu) {
    case 0x1:
      box.buttons = Buttons::OkCancel;
      break;
    case 0x3:
      box.buttons = Buttons::YesNoCancel;
      break;
    case 0x4:
      box.buttons = Buttons::YesNo;
      break;
    default:
      box.buttons = Buttons::Ok;
      break;
  }
  switch (style & 0xF0u) {
    case 0x10:
      box.icon = Icon::Error;
      break;
    case 0x20:
      box.icon = Icon::Question;
      break;
    case 0x30:
      box.icon = Icon::Warning;
      break;
    case 0x40:
      box.icon = Icon::Information;
      break;
    default:
      box.icon = Icon::None;
      break;
  }
  const bool secondIsDefault = (style & 0x100u) != 0;
  switch (box.buttons) {
    case Buttons::Ok:
      box.defaultAnswer = Answer::Ok;
      break;
    case Buttons::OkCancel:
      box.defaultAnswer = secondIsDefault ? Answer::Cancel : Answer::Ok;
      break;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
      box.defaultAnswer = secondIsDefault ? Answer::No : Answer::Yes;
      break;
  }
  switch (show(box)) {
    case Answer::Ok:
      return 1;
    case Answer::Cancel:
      return 2;
    case Answer::Yes:
      return 6;
    case Answer::No:
      return 7;
  }
  // Returned only for an Answer value outside the listed ones.
  return 2;
}

// Returns the handler it replaces, so the caller can put it back.
Handler setHandler(Handler handler) {
  std::lock_guard lock(handlerMutex);
  return std::exchange(currentHandler(), std::move(handler));
}

// Records every box shown while it lives and answers them in order from answers_, then with each
// box's default once the queue is empty. The lambda captures this, so recorders must be destroyed
// in reverse order of creation to restore the right handler.
MessageRecorder::MessageRecorder() {
  previous_ = setHandler([this](const MessageBox& box) {
    boxes_.push_back(box);
    if (answers_.empty()) return box.defaultAnswer;
    Answer answer = answers_.front();
    answers_.erase(answers_.begin());
    return answer;
  });
}

MessageRecorder::~MessageRecorder() {
  setHandler(std::move(previous_));
}

}  // namespace platform::ui
