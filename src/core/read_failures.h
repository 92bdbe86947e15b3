#pragma once
// A window's warning of a failed read, and of the failed reads of one action that reads several
// times (a list, its tree, a slip number set off by the first): the action says it once.
class QWidget;

namespace platform {
class Database;
}

namespace core {

// Tells the user that a read failed, so that it is not taken for finding nothing: that the
// database cannot be reached when the server connection was lost, else that the query failed. A
// read that ran into another workstation's server restore is not a failure: the restore is said
// and waited for (wait_while_server_restores), once for however many reads it stopped.
void report_read_failure(const platform::Database& db, QWidget* parent);

class ReadFailures {
 public:
  ReadFailures(const platform::Database& db, QWidget* window) : db_(db), window_(window) {}
  ReadFailures(const ReadFailures&) = delete;
  ReadFailures& operator=(const ReadFailures&) = delete;

  // Says that a read failed (report_read_failure): at once, or within a hold once it ends.
  void report();

  // While one is alive, failed reads are said once, when the outermost ends.
  class Hold {
   public:
    explicit Hold(ReadFailures& failures) : failures_(failures) { ++failures_.holds_; }
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    ReadFailures& failures_;
  };

 private:
  const platform::Database& db_;
  QWidget* window_;
  int holds_ = 0;
  bool held_ = false;
};

}  // namespace core
