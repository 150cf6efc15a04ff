#include "support/strings.h"

#include "platform/text/blanks.h"
#include "platform/text/letter_case.h"

namespace support {
namespace {

// Turns a replacement that makes new occurrences forever into an error: past this many turns (plus
// 16 per input byte) on a text that does not shrink, the work is taken to have no end.
constexpr std::size_t kMaxGrowingTurns = 1'000'000;
constexpr std::size_t kMaxResultBytes = std::size_t{256} << 20;

}  // namespace

std::string Corta(std::string_view text, long long start, long long count) {
  if (start < 1) start = 1;
  if (count <= 0 || static_cast<unsigned long long>(start) > text.size()) return {};
  return std::string(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
}

std::size_t Posicao(std::string_view what, std::string_view text) {
  if (what.empty()) return 0;
  std::size_t at = text.find(what);
  return at == std::string_view::npos ? 0 : at + 1;
}

char MaiusculaDe(char c) {
  return platform::text::UpperOf(c);
}

std::string Maiusculas(std::string_view text) {
  return platform::text::UpperCase(text, platform::text::Letters::kWindows1252);
}

std::string TrocaCaractere(std::string_view text, char find, char replacement) {
  const char upperFind = MaiusculaDe(find);
  std::string result(text);
  for (char& c : result)
    if (MaiusculaDe(c) == upperFind) c = replacement;
  return result;
}

std::string TextoEntre(std::string_view text, std::string_view start, std::string_view end) {
  const auto p = static_cast<long long>(Posicao(start, text));
  const auto q = static_cast<long long>(Posicao(end, text));
  const auto startLength = static_cast<long long>(start.size());
  return Corta(text, p + startLength, q - p - startLength);
}

std::string SubstituiTexto(std::string_view text, std::string_view find, std::string_view replacement) {
  if (find.empty() || text.find(find) == std::string_view::npos) return std::string(text);
  if (replacement.find(find) != std::string_view::npos)
    throw EndlessReplacement(
        "SubstituiTexto: o texto de substitui\xe7\xe3o cont\xe9m o texto procurado e a substitui\xe7\xe3o "
        "nunca terminaria");

  // The text is read one character at a time into `done`, which never holds an occurrence; when it
  // comes to end with one, that is the leftmost occurrence of the whole current text. The
  // replacement then goes back in front of what is still to read, so occurrences it forms with the
  // characters around it are found as a search from the very beginning would find them.
  std::string done;
  done.reserve(text.size());
  std::string toRead(text.rbegin(), text.rend());  // next character at the back
  const bool shrinks = replacement.size() < find.size();
  const std::size_t maxTurns = kMaxGrowingTurns + 16 * text.size();
  std::size_t turns = 0;
  while (!toRead.empty()) {
    done.push_back(toRead.back());
    toRead.pop_back();
    if (done.size() >= find.size() && done.back() == find.back() &&
        std::string_view(done).substr(done.size() - find.size()) == find) {
      done.resize(done.size() - find.size());
      toRead.append(replacement.rbegin(), replacement.rend());
      if (!shrinks && (++turns > maxTurns || done.size() + toRead.size() > kMaxResultBytes))
        throw EndlessReplacement(
            "SubstituiTexto: a substitui\xe7\xe3o forma novas ocorr\xeancias sem fim do texto procurado");
    }
  }
  return done;
}

bool EstaVazio(std::string_view text) {
  return platform::text::Trim(text, platform::text::Blank::kControl).empty();
}

}  // namespace support
