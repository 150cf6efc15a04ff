#pragma once
// The temporary argument blocks of one interpreter: one per argument list being read, per
// assignment's right side and per running function body. Blocks come back as fresh ones would be
// (every field zero or empty) and are used again; the first two live inside the interpreter, so a
// small unit run on a fresh interpreter allocates none.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "interpreter/script_args.h"

namespace interpreter {

class ArgBlockPool {
 public:
  ArgBlockPool() = default;
  ArgBlockPool(const ArgBlockPool&) = delete;
  ArgBlockPool& operator=(const ArgBlockPool&) = delete;

  TScriptArgs* Acquire();
  void Release(TScriptArgs* block);

 private:
  static void Reset(TScriptArgs& block);

  std::array<TScriptArgs, 2> inline_;
  std::uint8_t inline_in_use_ = 0;  // one bit per inline block
  std::vector<std::unique_ptr<TScriptArgs>> extra_;
  std::vector<TScriptArgs*> extra_free_;
};

}  // namespace interpreter
