/*
 * Converts between Windows-1252 bytes and QString with Qt's string decoder and encoder, built anew
 * on each call and given the whole text at once.
 */
#include "platform/ui/text_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform::ui {

QString fromWindows1252(std::string_view text) {
  QStringDecoder decoder("windows-1252");
  return decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

std::string toWindows1252(const QString& text) {
  QStringEncoder encoder("windows-1252", QStringEncoder::Flag::Default);
  QByteArray bytes = encoder(text);
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace platform::ui
