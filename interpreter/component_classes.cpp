// The classes of script forms and of their controls, with the published properties a form file and
// a script may set: a component keeps each value itself (script_component.h).

#include <array>

#include "interpreter/form_reader.h"
#include "interpreter/same_identifier.h"
#include "interpreter/script_component.h"
#include "interpreter/script_form.h"

namespace interpreter {

namespace {

// Reads the value from the component's own store, keyed by the property name. A property that was
// never set gives a default PropertyValue. The object is treated as a TScriptComponent, and every
// property in this file uses this reader.
PropertyValue StoredValue(const ScriptObject& object, const PublishedProperty& property) {
  const PropertyValue* value = static_cast<const TScriptComponent&>(object).Stored(property.Name);
  return value != nullptr ? *value : PropertyValue();
}

// Stores through the component's Change, keyed by the full property name with dots included, for
// example "Font.Style".
void StoreValue(ScriptObject& object, const PublishedProperty& property, const PropertyValue& value) {
  static_cast<TScriptComponent&>(object).Change(property.Name, value);
}

// Builds an entry whose reader and writer are the two store functions above. Idents default to
// none, for kinds that carry no value names.
constexpr PublishedProperty Stored(std::string_view name, PropertyKind kind, std::string_view type_name,
                                   std::span<const PropertyIdent> idents = {}) {
  return PublishedProperty{name, kind, type_name, &StoredValue, &StoreValue, idents};
}

// Names of enumeration values (by ordinal) and of set elements (by bit).
constexpr std::array<PropertyIdent, 7> kAlign = {{{"alNone", 0},
                                                  {"alTop", 1},
                                                  {"alBottom", 2},
                                                  {"alLeft", 3},
                                                  {"alRight", 4},
                                                  {"alClient", 5},
                                                  {"alCustom", 6}}};
// Set element names are numbered by bit: [akLeft, akTop] is the set with bits 0 and 1.
constexpr std::array<PropertyIdent, 4> kAnchors = {
    {{"akLeft", 0}, {"akTop", 1}, {"akRight", 2}, {"akBottom", 3}}};
// Used by labels, memos, panels and check boxes. The check box lists it under the type name
// TLeftRight with the same three names.
constexpr std::array<PropertyIdent, 3> kAlignment = {
    {{"taLeftJustify", 0}, {"taRightJustify", 1}, {"taCenter", 2}}};
constexpr std::array<PropertyIdent, 4> kFormStyle = {
    {{"fsNormal", 0}, {"fsMDIChild", 1}, {"fsMDIForm", 2}, {"fsStayOnTop", 3}}};
// Ordinals run from 0 for poDesigned up to 7 for poOwnerFormCenter.
constexpr std::array<PropertyIdent, 8> kPosition = {{{"poDesigned", 0},
                                                     {"poDefault", 1},
                                                     {"poDefaultPosOnly", 2},
                                                     {"poDefaultSizeOnly", 3},
                                                     {"poScreenCenter", 4},
                                                     {"poDesktopCenter", 5},
                                                     {"poMainFormCenter", 6},
                                                     {"poOwnerFormCenter", 7}}};
// The first two names and ordinals match kBorderStyle. A panel accepts only those two, while a
// form also has ordinals 2 to 5.
constexpr std::array<PropertyIdent, 6> kFormBorderStyle = {{{"bsNone", 0},
                                                            {"bsSingle", 1},
                                                            {"bsSizeable", 2},
                                                            {"bsDialog", 3},
                                                            {"bsToolWindow", 4},
                                                            {"bsSizeToolWin", 5}}};
constexpr std::array<PropertyIdent, 2> kBorderStyle = {{{"bsNone", 0}, {"bsSingle", 1}}};
// Bits of a form's BorderIcons set: [biSystemMenu, biMaximize] is bits 0 and 2.
constexpr std::array<PropertyIdent, 4> kBorderIcons = {
    {{"biSystemMenu", 0}, {"biMinimize", 1}, {"biMaximize", 2}, {"biHelp", 3}}};
constexpr std::array<PropertyIdent, 4> kScrollStyle = {
    {{"ssNone", 0}, {"ssHorizontal", 1}, {"ssVertical", 2}, {"ssBoth", 3}}};
constexpr std::array<PropertyIdent, 3> kCheckBoxState = {
    {{"cbUnchecked", 0}, {"cbChecked", 1}, {"cbGrayed", 2}}};
// Both bevel properties of a panel take these names.
constexpr std::array<PropertyIdent, 4> kBevelCut = {
    {{"bvNone", 0}, {"bvLowered", 1}, {"bvRaised", 2}, {"bvSpace", 3}}};
// Bits of Font.Style: [fsBold, fsUnderline] is bits 0 and 2.
constexpr std::array<PropertyIdent, 4> kFontStyles = {
    {{"fsBold", 0}, {"fsItalic", 1}, {"fsUnderline", 2}, {"fsStrikeOut", 3}}};
// Names for ModalResult, which is an integer property. mrOk is 1 and mrNo is 7, and an integer
// above 7 has no name in this table.
constexpr std::array<PropertyIdent, 8> kModalResult = {{{"mrNone", 0},
                                                        {"mrOk", 1},
                                                        {"mrCancel", 2},
                                                        {"mrAbort", 3},
                                                        {"mrRetry", 4},
                                                        {"mrIgnore", 5},
                                                        {"mrYes", 6},
                                                        {"mrNo", 7}}};

// Integer properties whose form-file values may be names: colours and character sets.
constexpr std::string_view kColorType = "TColor";
// IsColorProperty and IsCharsetProperty below compare type names with these constants. The entries
// for Color, Font.Color and Font.Charset therefore use the constants to keep the text identical.
constexpr std::string_view kCharsetType = "TFontCharset";

// What every control and the form publish.
constexpr PublishedProperty kControlProperties[] = {
    Stored("Left", PropertyKind::Integer, "Integer"),
    Stored("Top", PropertyKind::Integer, "Integer"),
    Stored("Width", PropertyKind::Integer, "Integer"),
    Stored("Height", PropertyKind::Integer, "Integer"),
    Stored("Tag", PropertyKind::Integer, "Integer"),
    Stored("Visible", PropertyKind::Enumeration, "Boolean"),
    Stored("Enabled", PropertyKind::Enumeration, "Boolean"),
    Stored("Hint", PropertyKind::LongString, "string"),
    Stored("ShowHint", PropertyKind::Enumeration, "Boolean"),
    Stored("ParentShowHint", PropertyKind::Enumeration, "Boolean"),
    Stored("Color", PropertyKind::Integer, kColorType),
    Stored("ParentColor", PropertyKind::Enumeration, "Boolean"),
    Stored("ParentFont", PropertyKind::Enumeration, "Boolean"),
    Stored("Font.Charset", PropertyKind::Integer, kCharsetType),
    Stored("Font.Color", PropertyKind::Integer, kColorType),
    Stored("Font.Height", PropertyKind::Integer, "Integer"),
    Stored("Font.Name", PropertyKind::LongString, "TFontName"),
    Stored("Font.Style", PropertyKind::Set, "TFontStyles", kFontStyles),
    Stored("Align", PropertyKind::Enumeration, "TAlign", kAlign),
    Stored("Anchors", PropertyKind::Set, "TAnchors", kAnchors),
    Stored("TabOrder", PropertyKind::Integer, "TTabOrder"),
    Stored("TabStop", PropertyKind::Enumeration, "Boolean"),
    Stored("OnClick", PropertyKind::Method, "TNotifyEvent"),
};
// The common base, with no parent of its own (nullptr). Its 23 properties are the ones every
// control and the form link to as their parent's.
constexpr ScriptClassInfo kControl{"TControl", nullptr, kControlProperties};

// The form's own properties, kept apart from kControl's. OnKeyPress here and in kEditProperties
// has the type TKeyPressEvent, not TNotifyEvent.
constexpr PublishedProperty kFormProperties[] = {
    Stored("Caption", PropertyKind::LongString, "TCaption"),
    Stored("ClientWidth", PropertyKind::Integer, "Integer"),
    Stored("ClientHeight", PropertyKind::Integer, "Integer"),
    Stored("PixelsPerInch", PropertyKind::Integer, "Integer"),
    Stored("TextHeight", PropertyKind::Integer, "Integer"),
    Stored("OldCreateOrder", PropertyKind::Enumeration, "Boolean"),
    Stored("Scaled", PropertyKind::Enumeration, "Boolean"),
    Stored("KeyPreview", PropertyKind::Enumeration, "Boolean"),
    Stored("FormStyle", PropertyKind::Enumeration, "TFormStyle", kFormStyle),
    Stored("Position", PropertyKind::Enumeration, "TPosition", kPosition),
    Stored("BorderStyle", PropertyKind::Enumeration, "TFormBorderStyle", kFormBorderStyle),
    Stored("BorderIcons", PropertyKind::Set, "TBorderIcons", kBorderIcons),
    Stored("OnCreate", PropertyKind::Method, "TNotifyEvent"),
    Stored("OnDestroy", PropertyKind::Method, "TNotifyEvent"),
    Stored("OnShow", PropertyKind::Method, "TNotifyEvent"),
    Stored("OnHide", PropertyKind::Method, "TNotifyEvent"),
    Stored("OnActivate", PropertyKind::Method, "TNotifyEvent"),
    Stored("OnClose", PropertyKind::Method, "TCloseEvent"),
    Stored("OnKeyPress", PropertyKind::Method, "TKeyPressEvent"),
};

// Caption is listed again in each class that shows a caption, because kControl has no Caption.
constexpr PublishedProperty kLabelProperties[] = {
    Stored("Caption", PropertyKind::LongString, "TCaption"),
    Stored("Alignment", PropertyKind::Enumeration, "TAlignment", kAlignment),
    Stored("AutoSize", PropertyKind::Enumeration, "Boolean"),
    Stored("WordWrap", PropertyKind::Enumeration, "Boolean"),
    Stored("Transparent", PropertyKind::Enumeration, "Boolean"),
};

// PasswordChar is the only property of kind Char in these tables.
constexpr PublishedProperty kEditProperties[] = {
    Stored("Text", PropertyKind::LongString, "TCaption"),
    Stored("ReadOnly", PropertyKind::Enumeration, "Boolean"),
    Stored("MaxLength", PropertyKind::Integer, "Integer"),
    Stored("PasswordChar", PropertyKind::Char, "Char"),
    Stored("AutoSize", PropertyKind::Enumeration, "Boolean"),
    Stored("OnChange", PropertyKind::Method, "TNotifyEvent"),
    Stored("OnEnter", PropertyKind::Method, "TNotifyEvent"),
    Stored("OnExit", PropertyKind::Method, "TNotifyEvent"),
    Stored("OnKeyPress", PropertyKind::Method, "TKeyPressEvent"),
};

// ModalResult is an integer property that still lists value names, through kModalResult.
constexpr PublishedProperty kButtonProperties[] = {
    Stored("Caption", PropertyKind::LongString, "TCaption"),
    Stored("Default", PropertyKind::Enumeration, "Boolean"),
    Stored("Cancel", PropertyKind::Enumeration, "Boolean"),
    Stored("ModalResult", PropertyKind::Integer, "TModalResult", kModalResult),
    Stored("OnEnter", PropertyKind::Method, "TNotifyEvent"),
    Stored("OnExit", PropertyKind::Method, "TNotifyEvent"),
};

constexpr PublishedProperty kMemoProperties[] = {
    // The memo's lines, as one text with a line break after each line.
    Stored("Lines.Strings", PropertyKind::LongString, "TStrings"),
    Stored("ReadOnly", PropertyKind::Enumeration, "Boolean"),
    Stored("MaxLength", PropertyKind::Integer, "Integer"),
    Stored("ScrollBars", PropertyKind::Enumeration, "TScrollStyle", kScrollStyle),
    Stored("WordWrap", PropertyKind::Enumeration, "Boolean"),
    Stored("WantReturns", PropertyKind::Enumeration, "Boolean"),
    Stored("WantTabs", PropertyKind::Enumeration, "Boolean"),
    Stored("Alignment", PropertyKind::Enumeration, "TAlignment", kAlignment),
    Stored("OnChange", PropertyKind::Method, "TNotifyEvent"),
    Stored("OnEnter", PropertyKind::Method, "TNotifyEvent"),
    Stored("OnExit", PropertyKind::Method, "TNotifyEvent"),
};

// BevelInner and BevelOuter share the kBevelCut names. BorderStyle here has only the two names of
// kBorderStyle.
constexpr PublishedProperty kPanelProperties[] = {
    Stored("Caption", PropertyKind::LongString, "TCaption"),
    Stored("Alignment", PropertyKind::Enumeration, "TAlignment", kAlignment),
    Stored("BevelInner", PropertyKind::Enumeration, "TPanelBevel", kBevelCut),
    Stored("BevelOuter", PropertyKind::Enumeration, "TPanelBevel", kBevelCut),
    Stored("BevelWidth", PropertyKind::Integer, "TBevelWidth"),
    Stored("BorderWidth", PropertyKind::Integer, "TBorderWidth"),
    Stored("BorderStyle", PropertyKind::Enumeration, "TBorderStyle", kBorderStyle),
    Stored("ParentBackground", PropertyKind::Enumeration, "Boolean"),
};

// Checked and State are each stored under their own name.
constexpr PublishedProperty kCheckBoxProperties[] = {
    Stored("Caption", PropertyKind::LongString, "TCaption"),
    Stored("Checked", PropertyKind::Enumeration, "Boolean"),
    Stored("State", PropertyKind::Enumeration, "TCheckBoxState", kCheckBoxState),
    Stored("AllowGrayed", PropertyKind::Enumeration, "Boolean"),
    Stored("Alignment", PropertyKind::Enumeration, "TLeftRight", kAlignment),
    Stored("OnEnter", PropertyKind::Method, "TNotifyEvent"),
    Stored("OnExit", PropertyKind::Method, "TNotifyEvent"),
};

// Control classes that can be found by name. Each one links to kControl as its parent, so a
// TButton lists its own six properties and its parent has 23 more.
constexpr ScriptClassInfo kControls[] = {
    {"TLabel", &kControl, kLabelProperties},   {"TEdit", &kControl, kEditProperties},
    {"TButton", &kControl, kButtonProperties}, {"TMemo", &kControl, kMemoProperties},
    {"TPanel", &kControl, kPanelProperties},   {"TCheckBox", &kControl, kCheckBoxProperties},
};

}  // namespace

// The form also has kControl as its parent, but it is not in kControls, so FindControlClass never
// returns it.
const ScriptClassInfo TScriptForm::kClassInfo{"TScriptForm", &kControl, kFormProperties};

// A linear search comparing names with SameIdentifier. An unlisted name, such as TScriptForm or
// TListBox, gives nullptr.
const ScriptClassInfo* FindControlClass(std::string_view class_name) {
  for (const ScriptClassInfo& c : kControls)
    if (SameIdentifier(c.Name, class_name)) return &c;
  return nullptr;
}

// Compares the type name text, so Color and Font.Color count as colour properties and an Integer
// property such as Tag does not.
bool IsColorProperty(const PublishedProperty& property) {
  return property.TypeName == kColorType;
}

// Among the tables above, only Font.Charset has this type.
bool IsCharsetProperty(const PublishedProperty& property) {
  return property.TypeName == kCharsetType;
}

}  // namespace interpreter
