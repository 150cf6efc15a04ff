/*
 * Hands out argument blocks, cheapest first: a free inline block (one bit each in inline_in_use_),
 * then a heap block from extra_free_, then a new one that extra_ owns. Release resets each block
 * before freeing it, so Acquire hands it out unchanged.
 */
#include "interpreter/arg_block_pool.h"

namespace interpreter {

TScriptArgs* ArgBlockPool::Acquire() {
  for (std::size_t i = 0; i < inline_.size(); ++i) {
    // With both bits set (value 3) the search falls through to the heap blocks.
    if ((inline_in_use_ & (1u << i)) == 0) {
      inline_in_use_ |= static_cast<std::uint8_t>(1u << i);
      return &inline_[i];
    }
  }
  if (!extra_free_.empty()) {
    TScriptArgs* block = extra_free_.back();
    extra_free_.pop_back();
    return block;
  }
  extra_.push_back(std::make_unique<TScriptArgs>());
  return extra_.back().get();
}

void ArgBlockPool::Release(TScriptArgs* block) {
  Reset(*block);
  for (std::size_t i = 0; i < inline_.size(); ++i) {
    if (block == &inline_[i]) {
      inline_in_use_ &= static_cast<std::uint8_t>(~(1u << i));
      return;
    }
  }
  extra_free_.push_back(block);
}

void ArgBlockPool::Reset(TScriptArgs& block) {
  for (std::string& name : block.ArgNames)
    if (!name.empty()) name.clear();
  for (platform::variant::Variant& value : block.ArgValues)
    if (!value.IsEmpty()) value.Clear();
  block.ArgTypes.fill(0);
  block.ResolvedName.clear();
  block.Clear();
  block.ValueWanted = false;
  block.AssignmentSource = false;
}

}  // namespace interpreter
