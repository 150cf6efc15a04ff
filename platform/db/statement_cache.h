#pragma once
// The prepared statements of a session, kept by their SQL text so that a text run again is not
// prepared again. The least recently used one goes once the cache is full.

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace platform::db {

// `Statement` has a flag `inUse`, set while an open query runs on it.
template <typename Statement>
class StatementCache {
 public:
  explicit StatementCache(std::size_t limit) : limit_(limit) {}

  // The idle statement kept for the text, or one that `prepare()` makes. A text already running in
  // an open query gets a statement of its own, not kept. A query still using a statement that the
  // cache drops keeps it alive.
  template <typename Prepare>
  std::shared_ptr<Statement> take(const std::string& sql, Prepare&& prepare) {
    auto found = index_.find(sql);
    if (found != index_.end()) {
      auto it = found->second;
      if (it->second->inUse) return prepare();
      kept_.splice(kept_.begin(), kept_, it);
      return it->second;
    }
    std::shared_ptr<Statement> statement = prepare();
    kept_.emplace_front(sql, statement);
    index_[sql] = kept_.begin();
    if (kept_.size() > limit_) {
      index_.erase(kept_.back().first);
      kept_.pop_back();
    }
    return statement;
  }

  void clear() {
    index_.clear();
    kept_.clear();
  }
  std::size_t size() const { return kept_.size(); }

 private:
  using Entry = std::pair<std::string, std::shared_ptr<Statement>>;
  std::size_t limit_;
  std::list<Entry> kept_;  // most recently used first
  std::unordered_map<std::string, typename std::list<Entry>::iterator> index_;
};

}  // namespace platform::db
