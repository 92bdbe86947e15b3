#pragma once
// A window's warnings of failed reads while one action of it reads several times (a list, its
// tree, a slip number set off by the first): the action says it once.
class QWidget;

namespace platform {
class Database;
}

namespace core {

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
