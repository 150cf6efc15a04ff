/*
 * Deletes payloads without recursion: a thread-local flag marks a delete in progress, and payloads
 * released meanwhile are queued per thread and deleted afterwards in a loop.
 */
#include "platform/variant/shared_payload.h"

namespace platform::variant {

namespace {

thread_local bool freeing = false;
thread_local const SharedPayload* waiting = nullptr;

}  // namespace

void SharedPayload::Free(const SharedPayload* payload) noexcept {
  if (freeing) {
    payload->next_to_free_ = waiting;
    waiting = payload;
    return;
  }
  freeing = true;
  delete payload;
  while (waiting != nullptr) {
    const SharedPayload* next = waiting;
    waiting = next->next_to_free_;
    delete next;
  }
  freeing = false;
}

}  // namespace platform::variant
