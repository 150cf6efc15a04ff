#pragma once
// Reading a script form's components from the tree of its form file (support/form_file.h): the
// form's own properties, then each control, created by its class name, owned by the form and
// placed in the control that encloses it.

#include <stdexcept>

#include "support/component_stream.h"

namespace interpreter {

class TScriptForm;
struct PublishedProperty;

// What the form reader refuses: a class it does not know ("Class TFoo not found"), a second
// component of a name, a property the class does not publish, a value the property cannot take.
class EReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void ReadFormComponents(TScriptForm& form, const support::stream::Component& root);

// Integer properties whose values a form file may give by name: colours ("clRed") and font
// character sets ("DEFAULT_CHARSET").
bool IsColorProperty(const PublishedProperty& property);
bool IsCharsetProperty(const PublishedProperty& property);

}  // namespace interpreter
