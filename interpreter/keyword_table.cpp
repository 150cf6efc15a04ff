/*
 * Looks up reserved words through the perfect hash built in the header. A word of keyword length
 * is hashed to one slot, and the one or two table entries that slot names are compared with it,
 * ignoring letter case. The compile-time checks pin the slot layout, so a change to the table or
 * the weights that moves a word fails to build.
 */
#include "interpreter/keyword_table.h"

#include "interpreter/same_identifier.h"

namespace interpreter {

namespace {

constexpr std::size_t UsedSlots() {
  std::size_t n = 0;
  for (const KeywordSlot& s : KeywordHashSlots) n += s.First >= 0;
  return n;
}

constexpr std::size_t SharedSlots() {
  std::size_t n = 0;
  for (const KeywordSlot& s : KeywordHashSlots) n += s.Second >= 0;
  return n;
}

// The 51 used slots plus the one second entry account for all 52 words in KeywordTable.
static_assert(UsedSlots() == 51 && SharedSlots() == 1);
static_assert(KeywordHashSlots[172].Second >= 0);
static_assert(KeywordHash("if") == 235 && KeywordHash("true") == 255 && KeywordHash("begin") == 15 &&
              KeywordHash("end") == 128 && KeywordHash("then") == 7 && KeywordHash("unit") == 220 &&
              KeywordHash("function") == 112 && KeywordHash("implementation") == 140 &&
              KeywordHash("for") == 172 && KeywordHash("xor") == 172);

bool Matches(std::int8_t index, std::string_view word) {
  return index >= 0 && SameIdentifier(KeywordTable[index].Word, word);
}

}  // namespace

TokenKind LookupKeyword(std::string_view word) {
  // Lengths outside 2 to 14 are rejected before hashing, because KeywordHash reads word[0],
  // word[1] and back() and is only defined for that range.
  if (word.size() < kMinKeywordLength || word.size() > kMaxKeywordLength) return Unknown;
  const KeywordSlot& slot = KeywordHashSlots[KeywordHash(word)];
  if (Matches(slot.First, word)) return KeywordTable[slot.First].Kind;
  if (Matches(slot.Second, word)) return KeywordTable[slot.Second].Kind;
  return Unknown;
}

}  // namespace interpreter
