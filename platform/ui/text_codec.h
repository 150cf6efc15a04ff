#pragma once
// Conversion between the system's Windows-1252 text and Qt's Unicode strings, used only at the
// Qt boundary.

#include <QString>
#include <string>
#include <string_view>

namespace platform::ui {

QString fromWindows1252(std::string_view text);
std::string toWindows1252(const QString& text);

}  // namespace platform::ui
