#pragma once
// Reserved words and their perfect hash.

#include <array>
#include <cstdint>
#include <string_view>

#include "interpreter/token_kind.h"

namespace interpreter {

struct KeywordEntry {
  std::string_view Word;  // lower case
  TokenKind Kind;
};

inline constexpr std::array<KeywordEntry, 52> KeywordTable = {{
    {"true", KwTrue},
    {"false", KwFalse},
    {"or", OpOr},
    {"and", OpAnd},
    {"not", OpNot},
    {"div", OpDiv},
    {"mod", OpMod},
    {"begin", KwBegin},
    {"end", KwEnd},
    {"if", KwIf},
    {"then", KwThen},
    {"else", KwElse},
    {"while", KwWhile},
    {"do", KwDo},
    {"repeat", KwRepeat},
    {"until", KwUntil},
    {"procedure", KwProcedure},
    {"function", KwFunction},
    {"for", KwFor},
    {"to", KwTo},
    {"break", KwBreak},
    {"continue", KwContinue},
    {"var", KwVar},
    {"try", KwTry},
    {"finally", KwFinally},
    {"except", KwExcept},
    {"on", KwOn},
    {"raise", KwRaise},
    {"external", KwExternal},
    {"unit", KwUnit},
    {"uses", KwUses},
    {"const", KwConst},
    {"public", KwPublic},
    {"private", KwPrivate},
    {"protected", KwProtected},
    {"published", KwPublished},
    {"property", KwProperty},
    {"class", KwClass},
    {"type", KwType},
    {"interface", KwInterface},
    {"implementation", KwImplementation},
    {"exit", KwExit},
    {"array", KwArray},
    {"of", KwOf},
    {"case", KwCase},
    {"program", KwProgram},
    {"in", KwIn},
    {"record", KwRecord},
    {"downto", KwDownto},
    {"shl", OpShl},
    {"shr", OpShr},
    {"xor", OpXor},
}};

// Indexed by (character code - 97) mod 32, so both cases of a letter share a weight.
inline constexpr std::array<std::uint8_t, 32> KeywordCharWeights = {
    50, 80, 25, 13, 92, 71, 87, 61, 91, 99, 73, 95, 27, 7,  16, 1,
    96, 41, 91, 99, 19, 15, 72, 71, 50, 30, 9,  6,  45, 27, 79, 61,
};

inline constexpr std::size_t kMinKeywordLength = 2;
inline constexpr std::size_t kMaxKeywordLength = 14;

constexpr std::uint8_t KeywordCharWeight(char c) {
  return KeywordCharWeights[(static_cast<unsigned>(static_cast<std::uint8_t>(c)) - 97u) & 31u];
}

// Length, plus the weights of the first three characters (two for a two-letter word), plus the
// weight of the last character once more, modulo 256. Only for words of 2 to 14 characters.
constexpr std::uint8_t KeywordHash(std::string_view word) {
  unsigned h = static_cast<unsigned>(word.size());
  h += KeywordCharWeight(word[0]) + KeywordCharWeight(word[1]);
  if (word.size() > 2) h += KeywordCharWeight(word[2]);
  h += KeywordCharWeight(word.back());
  return static_cast<std::uint8_t>(h & 0xFF);
}

// A slot holds up to two indexes into KeywordTable (-1 for none); only "for" and "xor" share one.
struct KeywordSlot {
  std::int8_t First = -1;
  std::int8_t Second = -1;
};

constexpr std::array<KeywordSlot, 256> MakeKeywordHashSlots() {
  std::array<KeywordSlot, 256> slots{};
  for (std::size_t i = 0; i < KeywordTable.size(); ++i) {
    KeywordSlot& slot = slots[KeywordHash(KeywordTable[i].Word)];
    if (slot.First < 0) {
      slot.First = static_cast<std::int8_t>(i);
    } else if (slot.Second < 0) {
      slot.Second = static_cast<std::int8_t>(i);
    } else {
      throw "three reserved words in one hash slot";  // makes the constant evaluation fail
    }
  }
  return slots;
}

inline constexpr std::array<KeywordSlot, 256> KeywordHashSlots = MakeKeywordHashSlots();

// Kind of a reserved word in any letter case, or Unknown (-1).
TokenKind LookupKeyword(std::string_view word);

}  // namespace interpreter
