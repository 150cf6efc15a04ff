#pragma once
// The update statements of one pass of a batch run. Texts that differ only in their literal values
// share one prepared statement and run with those values bound; everything else goes to the server
// as it is written: a text whose shape cannot be told with certainty or that the driver declines,
// and the first text of each shape (a shape seen once costs no more than its text). Either way the
// server does what the text says, and a text it refuses is refused with its words for that text.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/db/connection.h"

namespace configurator {

// How the statements of a run went to the server.
struct UpdateCounters {
  std::uint64_t prepared = 0;  // bound to a prepared shape
  std::uint64_t literal = 0;   // sent as written
};

class UpdateExecutor {
 public:
  // With `prepared` false every text is sent as written.
  UpdateExecutor(platform::db::Connection& connection, bool prepared);
  ~UpdateExecutor();
  UpdateExecutor(const UpdateExecutor&) = delete;
  UpdateExecutor& operator=(const UpdateExecutor&) = delete;

  // Runs the text in the connection's transaction; throws DatabaseError when the server refuses it.
  void execute(const std::string& statement);

  const UpdateCounters& counters() const { return counters_; }

 private:
  bool runPrepared(const std::string& statement);

  struct Shape {
    bool tried = false;  // prepared once already (statement null: it cannot run as its texts)
    std::unique_ptr<platform::db::ShapeStatement> statement;
  };
  // A run with more different shapes than this keeps the rest as text.
  static constexpr std::size_t kMostShapes = 256;

  platform::db::Connection& connection_;
  bool prepared_;
  std::unordered_map<std::string, Shape> shapes_;  // by StatementShape::key()
  UpdateCounters counters_;
};

}  // namespace configurator
