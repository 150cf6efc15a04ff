/*
 * Fills a form from a parsed form-file tree. The root's name and properties go to the form itself;
 * each child node becomes a component of its class, added to the form and then read, depth first.
 * The first property or child that cannot be read throws EReadError. Components already added stay
 * in the form, since each is added before its properties are read.
 */
#include "interpreter/form_reader.h"

#include <memory>
#include <string>

#include "interpreter/same_identifier.h"
#include "interpreter/script_form.h"
#include "support/stream_idents.h"

namespace interpreter {

namespace {

using support::stream::Component;
using support::stream::Property;
using support::stream::Value;
using support::stream::ValueKind;

[[noreturn]] void Refuse(const TScriptComponent& component, const std::string& property,
                         const std::string& why) {
  // Example: "Error reading Button1.Caption: Invalid property value".
  throw EReadError("Error reading " + component.Name + "." + property + ": " + why);
}

const PropertyIdent* IdentOf(const PublishedProperty& property, std::string_view name) {
  for (const PropertyIdent& i : property.Idents)
    if (SameIdentifier(i.Name, name)) return &i;
  return nullptr;
}

// The value is tried in order as an integer, a Boolean (True gives 1, False gives 0), one of the
// property's own identifiers, and then a color or charset name when the property is of that kind.
bool OrdinalOf(const PublishedProperty& property, const Value& value, std::int64_t& ordinal) {
  if (value.isInteger()) {
    ordinal = value.integer;
    return true;
  }
  if (value.isBoolean()) {
    ordinal = value.kind == ValueKind::True ? 1 : 0;
    return true;
  }
  if (value.kind != ValueKind::Ident) return false;
  if (const PropertyIdent* i = IdentOf(property, value.text)) {
    ordinal = i->Value;
    return true;
  }
  if (IsColorProperty(property)) {
    if (const auto color = support::colorOfName(value.text)) {
      ordinal = *color;
      return true;
    }
  }
  if (IsCharsetProperty(property)) {
    if (const auto charset = support::charsetOfName(value.text)) {
      ordinal = *charset;
      return true;
    }
  }
  return false;
}

// The property's value from the form file's value; false when the property cannot take it.
bool Convert(TScriptForm& form, const PublishedProperty& property, const Value& value, PropertyValue& out) {
  switch (property.Kind) {
    case PropertyKind::Integer:
    case PropertyKind::Enumeration:
    case PropertyKind::Int64:
      return OrdinalOf(property, value, out.Ordinal);
    case PropertyKind::Char:
    case PropertyKind::WideChar:
      if (value.isInteger()) {
        // Only the low byte is kept, for wide chars too: 321 gives 65.
        out.Ordinal = value.integer & 0xFF;
        return true;
      }
      // A string must be exactly one byte long.
      if (!value.isString() || value.text.size() != 1) return false;
      out.Ordinal = static_cast<unsigned char>(value.text[0]);
      return true;
    case PropertyKind::Float:
      if (value.isInteger()) {
        out.Float = static_cast<double>(value.integer);
      } else if (value.kind == ValueKind::Currency) {
        // A Currency value is a fixed-point integer scaled by 10000, so 12345 gives 1.2345.
        out.Float = static_cast<double>(value.integer) / 10000;
      } else if (value.kind == ValueKind::Extended || value.kind == ValueKind::Single ||
                 value.kind == ValueKind::Date) {
        out.Float = value.number;
      } else {
        return false;
      }
      return true;
    case PropertyKind::ShortString:
    case PropertyKind::LongString:
    case PropertyKind::WideString:
      if (value.isString()) {
        out.Text = value.text;
        return true;
      }
      // A list of lines (a memo's): each line followed by a line break.
      if (value.kind != ValueKind::List) return false;
      for (const Value& line : value.list) {
        if (!line.isString()) return false;
        // Example: ["a","b"] gives "a\r\nb\r\n", with a final break. Any non-string line rejects
        // the whole value.
        out.Text += line.text + "\r\n";
      }
      return true;
    case PropertyKind::Set:
      if (value.kind != ValueKind::Set) return false;
      for (const std::string& element : value.elements) {
        const PropertyIdent* i = IdentOf(property, element);
        // Only identifiers with values 0 to 31 are taken, each as one bit. Values 0 and 2 add the
        // bits 1 and 4.
        if (i == nullptr || i->Value < 0 || i->Value > 31) return false;
        out.Ordinal |= std::int64_t{1} << i->Value;
      }
      return true;
    case PropertyKind::Method:
      // The handler's name stands in for it until the events are bound.
      if (value.kind == ValueKind::Nil) return true;
      if (value.kind != ValueKind::Ident) return false;
      // The code pointer holds the form's stored handler name and the data pointer holds the form,
      // until the events are bound.
      out.Method.Code = const_cast<void*>(form.AddHandlerName(value.text));
      out.Method.Data = &form;
      return true;
    default:
      return false;
  }
}

void ReadProperties(TScriptForm& form, TScriptComponent& component, const Component& node) {
  for (const Property& p : node.properties) {
    const PublishedProperty* property = FindPublishedProperty(component.ClassInfo(), p.name);
    // A property that has no setter is reported the same way as one that does not exist.
    if (property == nullptr || property->Set == nullptr)
      Refuse(component, p.name, "Property " + p.name + " does not exist");
    PropertyValue value;
    if (!Convert(form, *property, p.value, value)) Refuse(component, p.name, "Invalid property value");
    property->Set(component, *property, value);
  }
}

void ReadChildren(TScriptForm& form, TScriptComponent& parent, const Component& node) {
  for (const Component& child : node.children) {
    const ScriptClassInfo* cls = FindControlClass(child.className);
    if (cls == nullptr) throw EReadError("Class " + child.className + " not found");
    // Names must be unique across the whole form, not only among siblings. Unnamed components may
    // repeat.
    if (!child.name.empty() && form.FindComponent(child.name) != nullptr)
      throw EReadError("A component named " + child.name + " already exists");
    auto made = std::make_unique<TScriptComponent>(*cls);
    made->Name = child.name;
    made->Parent = &parent;
    // The parent follows the tree, but the owner is always the form.
    made->Owner = &form;
    TScriptComponent& component = form.AddComponent(std::move(made));
    ReadProperties(form, component, child);
    ReadChildren(form, component, child);
  }
}

}  // namespace

void ReadFormComponents(TScriptForm& form, const Component& root) {
  // The form takes the root node's name; its properties and children are then read like those of
  // any component.
  form.Name = root.name;
  ReadProperties(form, form, root);
  ReadChildren(form, form, root);
}

}  // namespace interpreter
