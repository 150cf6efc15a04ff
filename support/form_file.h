#pragma once
// Form files: a form's component stream in one of two forms the platform's form designer stores.
//
// The binary resource form is the component stream (component_stream.h) behind a resource header:
// the byte 0xFF, the resource type 10 as a 16-bit number, the resource name (the root's class in
// upper case) ending with a zero byte, 16 bits of flags and the 32-bit size of the stream.
//
// The text form writes the same tree as text:
//
//   object Form1: TForm1
//     Caption = 'Pedido n'#186' 1'
//     Font.Style = [fsBold]
//     OnClick = FormClick
//     object Button1: TButton
//       Left = 8
//     end
//   end
//
// Values: integers (decimal, or "$" and hexadecimal digits), numbers with a decimal point (an "s",
// "c" or "d" behind one makes it a single, a currency or a date), strings of quoted parts ('' is a
// quote) and #n character codes joined by "+" across lines, identifiers (True, False and nil are
// values of their own), sets [a, b], lists ( ... ), binary data { hexadecimal digits } and
// collections < item ... end ... >.

#include <string>
#include <string_view>

#include "support/component_stream.h"

namespace support::stream {

// A form file in neither form.
class InvalidStreamFormat : public StreamError {
 public:
  InvalidStreamFormat() : StreamError("Invalid stream format") {}
};

// The component a text form describes. Errors say the line: "Line 3: '=' expected".
Component readComponentText(std::string_view text);

// The binary resource form of a component.
std::string writeFormResource(const Component& root);

// Reads a form file as the platform's form reader does: a text form is first converted into the
// binary resource form; then the resource header must be there (InvalidStreamFormat otherwise,
// also for a bare component stream without one) and is skipped, and the stream behind it is read.
Component readFormFile(std::string_view bytes);

}  // namespace support::stream
