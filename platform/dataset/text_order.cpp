/*
 * Compares texts level by level: base letter ignoring accents and case, then accent, then case,
 * then raw bytes. Per-byte weights are computed once into kWeights at compile time. kPrimaryRank
 * squeezes primary weights into small ranks so that textOrderPrefix can pack the first seven bytes
 * into one integer, whose order agrees with the primary level wherever two prefixes differ.
 */
#include "platform/dataset/text_order.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/text/letter_case.h"

namespace platform::dataset {
namespace {

// Base letter of an upper-case letter, 0 for a character that is not a letter.
constexpr char baseLetter(unsigned char upper) {
  if (upper >= 'A' && upper <= 'Z') return static_cast<char>(upper);
  if (upper >= 0xC0 && upper <= 0xC6) return 'A';
  if (upper == 0xC7) return 'C';
  if (upper >= 0xC8 && upper <= 0xCB) return 'E';
  if (upper >= 0xCC && upper <= 0xCF) return 'I';
  if (upper == 0xD0) return 'D';
  if (upper == 0xD1) return 'N';
  if ((upper >= 0xD2 && upper <= 0xD6) || upper == 0xD8 || upper == 0x8C) return 'O';
  if (upper >= 0xD9 && upper <= 0xDC) return 'U';
  if (upper == 0xDD || upper == 0x9F) return 'Y';
  if (upper == 0xDE) return 'T';
  if (upper == 0xDF || upper == 0x8A) return 'S';
  if (upper == 0x8E) return 'Z';
  return 0;
}

struct Weights {
  int primary;
  int accent;
  int letterCase;
};

constexpr Weights weightsFor(unsigned char c) {
  const auto upper = static_cast<unsigned char>(platform::text::UpperOf(static_cast<char>(c)));
  if (char base = baseLetter(upper)) {
    // A plain letter gets accent weight 0. Any other letter weighs its upper-case byte, so it
    // follows the plain one.
    const int accent = upper == static_cast<unsigned char>(base) ? 0 : upper;
    // ß has no upper-case form of its own; it counts as a lower-case letter.
    const bool isLower = upper != c || c == 0xDF;
    // Case weight 0 marks a byte that UpperOf changes, so lower case sorts before upper case when
    // all else is equal.
    return {1000 + (base - 'A'), accent, isLower ? 0 : 1};
  }
  if (c >= '0' && c <= '9') return {500 + (c - '0'), 0, 0};
  // Other bytes weigh their own value, so they sort before digits (500..509), and digits sort
  // before letters (1000 and up).
  return {c, 0, 0};
}

// Sorting a large index compares texts millions of times: the weights come from a table.
constexpr std::array<Weights, 256> kWeights = [] {
  std::array<Weights, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[static_cast<std::size_t>(c)] = weightsFor(static_cast<unsigned char>(c));
  return table;
}();

// Each byte's primary weight as its place among the distinct primary weights, plus one (1..256).
constexpr std::array<std::uint16_t, 256> kPrimaryRank = [] {
  std::array<int, 256> weights{};
  for (std::size_t c = 0; c < 256; ++c) weights[c] = kWeights[c].primary;
  std::sort(weights.begin(), weights.end());
  const auto distinct = std::unique(weights.begin(), weights.end());
  std::array<std::uint16_t, 256> rank{};
  for (std::size_t c = 0; c < 256; ++c)
    rank[c] = static_cast<std::uint16_t>(
        1 + (std::lower_bound(weights.begin(), distinct, kWeights[c].primary) - weights.begin()));
  return rank;
}();

int compareLevel(std::string_view a, std::string_view b, int Weights::*level) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const int wa = kWeights[static_cast<unsigned char>(a[i])].*level;
    const int wb = kWeights[static_cast<unsigned char>(b[i])].*level;
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  // Only the primary level breaks ties on length. Later levels are reached only when the primary
  // weights match, which needs equal lengths.
  if (level == &Weights::primary && a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

}  // namespace

std::uint64_t textOrderPrefix(std::string_view text) {
  constexpr std::size_t kChars = 7;  // 9 bits each
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < kChars; ++i)
    prefix = (prefix << 9) | (i < text.size() ? kPrimaryRank[static_cast<unsigned char>(text[i])] : 0u);
  return prefix;
}

int compareText(std::string_view a, std::string_view b) {
  if (int r = compareLevel(a, b, &Weights::primary)) return r;
  if (int r = compareLevel(a, b, &Weights::accent)) return r;
  if (int r = compareLevel(a, b, &Weights::letterCase)) return r;
  // A final byte comparison makes 0 mean identical texts only.
  return a.compare(b) < 0 ? -1 : (a.compare(b) > 0 ? 1 : 0);
}

}  // namespace platform::dataset
