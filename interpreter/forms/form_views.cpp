/*
 * Builds Qt widgets for script components and keeps each widget in step with its component.
 * InstallFormViews installs a view factory. The factory maps a component's class name to a widget
 * kind, creates the widget under the parent component's widget and wraps it in a WidgetView. The
 * view copies stored properties onto the widget when it is built and whenever PropertyChanged
 * names one. In the other direction, widget signals report user edits through ChangedByUser and
 * fire the script's OnClick or OnChange handlers. The file-level firing_depth counter is raised
 * around each handler and decides whether a destroyed view deletes its widget at once or later.
 */
#include "interpreter/forms/form_views.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/same_identifier.h"
#include "interpreter/script_component.h"
#include "interpreter/script_fm.h"
#include "interpreter/script_form.h"
#include "platform/ui/message_box.h"
#include "platform/ui/text_codec.h"

namespace interpreter::forms {

namespace {

using platform::ui::fromWindows1252;
using platform::ui::toWindows1252;

// While a script handler runs from a widget's signal, a widget freed by the script may be the one
// emitting: widgets are then deleted once control is back in the event loop.
int firing_depth = 0;

enum class Kind { Form, Label, Edit, Button, Memo, Panel, CheckBox };

// Reports through kind whether the component's class is one of the seven in the table, compared
// with ==. False leaves kind untouched, and MakeView then creates no view.
bool KindOf(const TScriptComponent& component, Kind& kind) {
  struct Entry {
    std::string_view class_name;
    Kind kind;
  };
  static constexpr Entry kKinds[] = {
      {"TScriptForm", Kind::Form},   {"TLabel", Kind::Label}, {"TEdit", Kind::Edit},
      {"TButton", Kind::Button},     {"TMemo", Kind::Memo},   {"TPanel", Kind::Panel},
      {"TCheckBox", Kind::CheckBox},
  };
  for (const Entry& e : kKinds) {
    if (component.ClassInfo()->Name == e.class_name) {
      kind = e.kind;
      return true;
    }
  }
  return false;
}

// A memo's lines are one text with a line break after each line; the widget has "\n" between them.
QString MemoText(const std::string& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Each CRLF pair loses its CR, while a lone CR is kept. For example "a\r\nb\r\n" becomes
    // "a\nb\n", and dropping the trailing break gives "a\nb".
    if (lines[i] == '\r' && i + 1 < lines.size() && lines[i + 1] == '\n') continue;
    text += lines[i];
  }
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return fromWindows1252(text);
}

// The reverse of MemoText: every "\n" becomes CRLF and one CRLF closes the last line, so "a\nb"
// gives "a\r\nb\r\n". An empty widget gives an empty text, not a lone line break.
std::string MemoLines(const QString& shown) {
  if (shown.isEmpty()) return {};
  std::string lines;
  for (const char c : toWindows1252(shown)) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  return lines + "\r\n";
}

// Binds one component to one widget. The component is held by reference and the widget through a
// QPointer. A widget deleted elsewhere, for instance together with its parent, therefore reads as
// null, and Apply then does nothing.
class WidgetView : public QObject, public TComponentView {
 public:
  WidgetView(TScriptComponent& component, Kind kind, QWidget* widget)
      : component_(component), kind_(kind), widget_(widget) {
    Connect();
    if (kind_ == Kind::Form) widget_->installEventFilter(this);
    // Initial properties are pushed with applying_ set, so the memo's textChanged, emitted by
    // setPlainText, is not reported as a user edit. "Left" stands for the whole geometry, because
    // ApplyGeometry recomputes the full rectangle. "State" comes after "Checked", so a stored
    // State wins.
    const bool was = applying_;
    applying_ = true;
    for (const char* name : {"Caption", "Text", "Lines.Strings", "Checked", "State", "Enabled", "Hint",
                             "ReadOnly", "MaxLength", "PasswordChar", "Font.Style", "Left", "Visible"})
      Apply(name);
    applying_ = was;
  }

  // Connections are cut first, so destroying the widget sends nothing into this view. While a
  // handler runs (firing_depth > 0) the widget may be the signal's sender, so it is hidden and
  // left to deleteLater. Otherwise it is deleted at once, and Qt deletes its child widgets with
  // it.
  ~WidgetView() override {
    for (const auto& c : connections_) QObject::disconnect(c);
    if (widget_ == nullptr) return;
    widget_->removeEventFilter(this);
    if (firing_depth > 0) {
      widget_->hide();
      widget_->deleteLater();
    } else {
      delete widget_.data();
    }
  }

  QWidget* Widget() const { return widget_; }

  void PropertyChanged(std::string_view name) override {
    const bool was = applying_;
    applying_ = true;
    Apply(name);
    applying_ = was;
  }

 protected:
  // Returning false lets Qt carry out the close as usual once the component has been told.
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The user closed the window: the form is hidden, as the platform's close does.
    if (watched == widget_ && event->type() == QEvent::Close)
      component_.ChangedByUser("Visible", PropertyValue());
    return false;
  }

 private:
  // Gives a stored property's ordinal, or 0 when the component stores none. Text likewise gives an
  // empty string for a missing property and converts stored Windows-1252 bytes to a QString.
  std::int64_t Ordinal(std::string_view name) const {
    const PropertyValue* v = component_.Stored(name);
    return v != nullptr ? v->Ordinal : 0;
  }
  QString Text(std::string_view name) const {
    const PropertyValue* v = component_.Stored(name);
    return v != nullptr ? fromWindows1252(v->Text) : QString();
  }
  bool Has(std::string_view name) const { return component_.Stored(name) != nullptr; }

  // Dispatches on the property name, compared with SameIdentifier. Names not matched here or in
  // ApplyOwn are ignored, so AllowGrayed on its own changes nothing on screen.
  void Apply(std::string_view name) {
    if (widget_ == nullptr) return;
    const auto is = [&](std::string_view n) { return SameIdentifier(name, n); };
    if (is("Left") || is("Top") || is("Width") || is("Height") || is("ClientWidth") || is("ClientHeight")) {
      ApplyGeometry();
    } else if (is("Visible")) {
      widget_->setVisible(Ordinal("Visible") != 0);
    } else if (is("Enabled")) {
      widget_->setEnabled(Ordinal("Enabled") != 0);
    } else if (is("Hint")) {
      widget_->setToolTip(Text("Hint"));
    } else if (is("Font.Style")) {
      // Font.Style is a bit set: 1 bold, 2 italic, 4 underline, 8 strike-out. For example 5 gives
      // bold underlined text.
      QFont font = widget_->font();
      const std::int64_t style = Ordinal("Font.Style");
      font.setBold((style & 1) != 0);
      font.setItalic((style & 2) != 0);
      font.setUnderline((style & 4) != 0);
      font.setStrikeOut((style & 8) != 0);
      widget_->setFont(font);
    } else {
      ApplyOwn(is);
    }
  }

  // The properties that only some kinds of control have.
  template <typename Is>
  void ApplyOwn(const Is& is) {
    if (is("Caption")) {
      const QString caption = Text("Caption");
      // A form's caption is its window title. Labels, push buttons and check boxes show it as
      // their text, and the casts leave other widgets unchanged.
      if (kind_ == Kind::Form) widget_->setWindowTitle(caption);
      if (auto* label = qobject_cast<QLabel*>(widget_)) label->setText(caption);
      if (auto* button = qobject_cast<QAbstractButton*>(widget_)) button->setText(caption);
    } else if (is("Text")) {
      auto* edit = qobject_cast<QLineEdit*>(widget_);
      // The text is set only when it differs, so a line edit that already shows the stored text is
      // not reset.
      if (edit != nullptr && edit->text() != Text("Text")) edit->setText(Text("Text"));
    } else if (is("Lines.Strings")) {
      auto* memo = qobject_cast<QPlainTextEdit*>(widget_);
      const PropertyValue* lines = component_.Stored("Lines.Strings");
      const QString text = MemoText(lines != nullptr ? lines->Text : std::string());
      if (memo != nullptr && memo->toPlainText() != text) memo->setPlainText(text);
    } else if (is("Checked") || is("State")) {
      if (auto* box = qobject_cast<QCheckBox*>(widget_)) {
        // The last of the two written wins; State also says "grayed".
        const std::int64_t state = is("State") ? Ordinal("State") : (Ordinal("Checked") != 0 ? 1 : 0);
        box->setTristate(state == 2 || Ordinal("AllowGrayed") != 0);
        box->setCheckState(state == 2 ? Qt::PartiallyChecked : state == 1 ? Qt::Checked : Qt::Unchecked);
      }
    } else if (is("ReadOnly")) {
      if (auto* edit = qobject_cast<QLineEdit*>(widget_)) edit->setReadOnly(Ordinal("ReadOnly") != 0);
      if (auto* memo = qobject_cast<QPlainTextEdit*>(widget_)) memo->setReadOnly(Ordinal("ReadOnly") != 0);
    } else if (is("MaxLength")) {
      // 0 is no limit.
      if (auto* edit = qobject_cast<QLineEdit*>(widget_))
        edit->setMaxLength(Ordinal("MaxLength") > 0 ? static_cast<int>(Ordinal("MaxLength")) : 32767);
    } else if (is("PasswordChar")) {
      // Any nonzero password character hides the typed text. The character itself is not used,
      // because Qt draws its own mask.
      if (auto* edit = qobject_cast<QLineEdit*>(widget_))
        edit->setEchoMode(Ordinal("PasswordChar") != 0 ? QLineEdit::Password : QLineEdit::Normal);
    }
  }

  // Starts from the current geometry, so a coordinate the component does not store keeps its value
  // and only stored ones move the rectangle.
  void ApplyGeometry() {
    QRect r = widget_->geometry();
    if (Has("Left")) r.moveLeft(static_cast<int>(Ordinal("Left")));
    if (Has("Top")) r.moveTop(static_cast<int>(Ordinal("Top")));
    // A form's client size is its window's size here: the frame is the window system's.
    const char* width = kind_ == Kind::Form && Has("ClientWidth") ? "ClientWidth" : "Width";
    const char* height = kind_ == Kind::Form && Has("ClientHeight") ? "ClientHeight" : "Height";
    // For a form, a stored ClientWidth is preferred to Width. For example, ClientWidth 400 with
    // Width 416 gives a window 400 wide.
    if (Has(width)) r.setWidth(static_cast<int>(Ordinal(width)));
    if (Has(height)) r.setHeight(static_cast<int>(Ordinal(height)));
    widget_->setGeometry(r);
  }

  // Runs a script handler; the component (and this view) may be gone when it returns.
  void Fire(const char* event) {
    // After the handler returns, only the global counter is touched, since this view may already
    // be destroyed. The counter is lowered on both paths.
    ++firing_depth;
    try {
      component_.Fire(event);
    } catch (const std::exception& error) {
      // Nothing may pass through Qt's event loop: shown as an unhandled exception is.
      --firing_depth;
      // A std::exception from the handler is reported through ShowFormException instead of
      // unwinding through Qt's signal dispatch. Exceptions of other types are not caught here.
      ShowFormException(error);
      return;
    }
    --firing_depth;
  }

  void Connect() {
    if (auto* button = qobject_cast<QPushButton*>(widget_)) {
      connections_.push_back(
          QObject::connect(button, &QPushButton::clicked, this, [this] { Fire("OnClick"); }));
    } else if (auto* box = qobject_cast<QCheckBox*>(widget_)) {
      // clicked is emitted for user clicks, not for setCheckState, so the view's own updates are
      // not reported back. Checked and State are both written: unchecked gives 0 and 0, checked
      // gives 1 and 1, partially checked gives 0 and 2.
      connections_.push_back(QObject::connect(box, &QCheckBox::clicked, this, [this, box] {
        PropertyValue checked;
        checked.Ordinal = box->checkState() == Qt::Checked ? 1 : 0;
        PropertyValue state;
        state.Ordinal = box->checkState() == Qt::PartiallyChecked ? 2 : checked.Ordinal;
        component_.ChangedByUser("Checked", checked);
        component_.ChangedByUser("State", state);
        Fire("OnClick");
      }));
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget_)) {
      connections_.push_back(
          QObject::connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            PropertyValue value;
            value.Text = toWindows1252(text);
            component_.ChangedByUser("Text", value);
            Fire("OnChange");
          }));
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget_)) {
      // textChanged also fires for setPlainText, which is why applying_ is tested first.
      connections_.push_back(QObject::connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
        if (applying_) return;
        PropertyValue value;
        value.Text = MemoLines(memo->toPlainText());
        component_.ChangedByUser("Lines.Strings", value);
        Fire("OnChange");
      }));
    }
  }

  TScriptComponent& component_;
  const Kind kind_;
  QPointer<QWidget> widget_;
  std::vector<QMetaObject::Connection> connections_;
  // Set while the view itself changes the widget, so that the widget's signals are not taken for the
  // user's changes.
  bool applying_ = false;
};

// A form becomes a top-level window with no Qt parent. Every other kind is created as a child of
// its parent's widget, and Qt deletes it with that parent.
QWidget* MakeWidget(Kind kind, QWidget* parent) {
  switch (kind) {
    case Kind::Form:
      return new QWidget(nullptr, Qt::Window);
    case Kind::Label:
      return new QLabel(parent);
    case Kind::Edit:
      return new QLineEdit(parent);
    case Kind::Button:
      return new QPushButton(parent);
    case Kind::Memo:
      return new QPlainTextEdit(parent);
    case Kind::Panel: {
      auto* frame = new QFrame(parent);
      frame->setFrameShape(QFrame::Panel);
      frame->setFrameShadow(QFrame::Raised);
      return frame;
    }
    case Kind::CheckBox:
      return new QCheckBox(parent);
  }
  return nullptr;
}

// Returns null, and the component gets no view, in three cases: the application object is not a
// QApplication, the class has no widget kind, or a control's parent has no widget.
std::unique_ptr<TComponentView> MakeView(TScriptComponent& component) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
  Kind kind;
  if (!KindOf(component, kind)) return nullptr;
  QWidget* parent = component.Parent != nullptr ? WidgetOf(*component.Parent) : nullptr;
  if (kind != Kind::Form && parent == nullptr) return nullptr;
  return std::make_unique<WidgetView>(component, kind, MakeWidget(kind, parent));
}

}  // namespace

// Forms get views only if they are loaded after this call. Handler errors are shown through the
// platform's error box.
void InstallFormViews() {
  SetComponentViewFactory(&MakeView);
  SetFormExceptionHandler([](const std::exception& error) { platform::ui::showError(error.what()); });
}

// Any view that is not a WidgetView, and a missing view, both give null.
QWidget* WidgetOf(const TScriptComponent& component) {
  const auto* view = dynamic_cast<const WidgetView*>(component.View());
  return view != nullptr ? view->Widget() : nullptr;
}

}  // namespace interpreter::forms
