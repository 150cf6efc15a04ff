/*
 * Forwards every call to the wrapped connection: openQuery also bumps queriesOpened_ and records
 * the SQL, while execute, startTransaction, commit and rollback bump stateChanges_. Each query
 * returned is wrapped in CountedQuery, which raises a shared counter on construction and lowers it
 * on destruction, so openDatasets reports how many are still alive. The wrapped connection is held
 * by reference and must outlive this object.
 */
#pragma once
// A connection that passes everything to a real one and counts what the library does with it:
// the queries it opens, the datasets still open, and any call that would change the connection's
// state (which the library must never make).

#include <memory>
#include <string>
#include <vector>

#include "platform/db/connection.h"

namespace taxlib_test {

class CountingConnection : public platform::db::Connection {
 public:
  explicit CountingConnection(platform::db::Connection& real) : real_(real) {}

  int queriesOpened() const { return queriesOpened_; }
  int openDatasets() const { return *openDatasets_; }
  int stateChanges() const { return stateChanges_; }
  const std::vector<std::string>& statements() const { return statements_; }
  // Leaves openDatasets_ alone: it counts queries still alive, not events, so it must already be 0
  // between calls.
  void reset() {
    queriesOpened_ = 0;
    stateChanges_ = 0;
    statements_.clear();
  }

  bool connected() const override { return real_.connected(); }
  std::unique_ptr<platform::db::Query> openQuery(const std::string& sql,
                                                 const std::vector<platform::db::Param>& params) override {
    ++queriesOpened_;
    statements_.push_back(sql);
    // If the real openQuery throws, the query and its SQL have already been counted but no dataset
    // is.
    auto query = real_.openQuery(sql, params);
    // The counter is shared so that a CountedQuery destroyed after this connection still
    // decrements live memory.
    return std::make_unique<CountedQuery>(std::move(query), openDatasets_);
  }
  void execute(const std::string& sql) override {
    ++stateChanges_;
    real_.execute(sql);
  }
  void startTransaction() override {
    ++stateChanges_;
    real_.startTransaction();
  }
  void commit() override {
    ++stateChanges_;
    real_.commit();
  }
  void rollback() override {
    ++stateChanges_;
    real_.rollback();
  }
  bool inTransaction() const override { return real_.inTransaction(); }

 private:
  class CountedQuery : public platform::db::Query {
   public:
    CountedQuery(std::unique_ptr<platform::db::Query> query, std::shared_ptr<int> open)
        : query_(std::move(query)), open_(std::move(open)) {
      ++*open_;
    }
    ~CountedQuery() override { --*open_; }
    bool eof() const override { return query_->eof(); }
    void next() override { query_->next(); }
    int fieldCount() const override { return query_->fieldCount(); }
    const platform::db::Field& field(int index) const override { return query_->field(index); }

   private:
    std::unique_ptr<platform::db::Query> query_;
    std::shared_ptr<int> open_;
  };

  platform::db::Connection& real_;
  int queriesOpened_ = 0;
  int stateChanges_ = 0;
  std::shared_ptr<int> openDatasets_ = std::make_shared<int>(0);
  std::vector<std::string> statements_;
};

}  // namespace taxlib_test
