#pragma once
// What a department hands out of its own stock: the stock it can issue from, its numbered
// department slips, issuing a quantity of one batch and undoing an issued line.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "platform/database.h"

namespace department {

// ---- slip numbers ("[出]YYYYMMDD-001") ----

// The number a department's issue page proposes for a day: the day's latest slip of the
// department, or the day's first ("-001") when it has none. None when the database cannot be read.
std::optional<QString> suggested_department_slip(const platform::Database& db, int department_id, const QDate& day);
// Lines of the department on exactly this number; none when the database cannot be read.
std::optional<int> count_department_slip_lines(const platform::Database& db, int department_id, const QString& slip);
// The number after `slip`: the same prefix with the counter (the whole number after the date)
// raised by one, written with at least three digits.
QString next_department_slip(const QString& slip);

// ---- the department's stock to issue from ----

enum class DepartmentSearch { Name, PinyinCode, Barcode };

struct IssueCandidate {
  QString pinyin, name, barcode, spec, batch, expiry, maker;
  double stock = 0, price = 0;
  QString unit;
  qint64 reagent_id = 0, outbound_id = 0, maker_id = 0;
};

// The department's stock rows whose reagent column contains `text` (Latin letters without
// case), by name then expiry.
std::vector<IssueCandidate> search_department_stock(const platform::Database& db, int department_id,
                                                    DepartmentSearch column, const QString& text, bool* ok = nullptr);
// The quantity of the department's stock row of the outbound movement; 0 when there is none.
double department_stock_of(const platform::Database& db, int department_id, qint64 outbound_id);
// The day the store issued the batch to the department; invalid when the movement is gone.
QDateTime receipt_time_of(const platform::Database& db, qint64 outbound_id);

// ---- issue and undo ----

struct DepartmentIssue {
  int department_id = 0;
  qint64 outbound_id = 0;
  double quantity = 0, price = 0;
  QDate day;
  QString slip, person;
};

enum class IssueStatus {
  Issued,     // the line is written and the stock drawn (the row gone at zero)
  OverStock,  // the stock holds less than the quantity now; nothing was written
  TooLong,    // a text does not fit the line; nothing was written
  Deleted,    // the person was deleted meanwhile (refusal names him); nothing was written
  Failed,     // the database refused; nothing was written
};
struct IssueResult {
  IssueStatus status = IssueStatus::Failed;
  double stock = 0;  // what the stock row holds afterwards (or holds now, when refused)
  qint64 line_id = 0;
  QString refusal{};  // Deleted: what the leader is told
};
// Draws the quantity from the stock row and writes the line, together or not at all.
IssueResult post_department_issue(platform::Database& db, const DepartmentIssue& issue);

enum class UndoStatus {
  Undone,       // the line is gone and its quantity is back in the stock
  AlreadyGone,  // another undo took the line first; nothing was changed
  Failed,       // the database refused; nothing was changed
};
// Deletes the line and puts its quantity back (re-creating the stock row when it was used up),
// together or not at all; a line is restored once however often it is undone.
UndoStatus undo_department_issue(platform::Database& db, int department_id, qint64 line_id);

// ---- issued lines and the slip tree ----

struct IssuedLine {
  qint64 id = 0, outbound_id = 0;
  QDate day;
  QString name, spec, batch;
  double quantity = 0, price = 0;
  QString unit, person, slip, pinyin;
  double amount() const { return quantity * price; }
};

// A slip's lines of the department (any kind), by time then entry.
std::vector<IssuedLine> slip_lines(const platform::Database& db, int department_id, const QString& slip,
                                   bool* ok = nullptr);
// The department's issued lines of a year (month 0) or a month, optionally of one operator.
std::vector<IssuedLine> period_lines(const platform::Database& db, int department_id, int year, int month,
                                     const QString& person = {}, bool* ok = nullptr);

// The tree's years and months; *ok (when given) says whether the read ran to its end, as for the
// lists below.
std::vector<int> issue_years(const platform::Database& db, int department_id, bool* ok = nullptr);
std::vector<int> issue_months(const platform::Database& db, int department_id, int year, bool* ok = nullptr);
// The distinct slip numbers, or operators, of the department's issues in a month, ascending.
std::vector<QString> issue_month_slips(const platform::Database& db, int department_id, int year, int month,
                                       bool* ok = nullptr);
std::vector<QString> issue_month_persons(const platform::Database& db, int department_id, int year, int month,
                                         bool* ok = nullptr);

}  // namespace department
