#include <gtest/gtest.h>

#include "movements/slip_numbers.h"
#include "support/failed_writes.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using movements::MovementKind;

namespace {

const QDate kDay(2017, 3, 11);

class SlipNumbersTest : public testing_support::AppFixture {
 protected:
  void add(const QString& slip, const QString& kind = "1", const QDate& date = kDay) {
    receiving_test::add_receipt(db(), slip, date, 1, 1, 1.0, "常温柜", kind);
  }
};

TEST(SlipNumberForm, OnlyTheStandardSpellingOfItsKindIsRead) {
  struct Case {
    MovementKind kind;
    QString text;
    bool standard;
    int serial;
  };
  const Case cases[] = {
      {MovementKind::Receiving, "[入]20170311-001", true, 1},
      {MovementKind::Receiving, "[入]20170311-999", true, 999},
      {MovementKind::Receiving, "[入]20170311-1000", true, 1000},
      {MovementKind::Issuing, "[出]20170311-012", true, 12},
      {MovementKind::Loss, "[报]20171231-007", true, 7},
      {MovementKind::Receiving, "[出]20170311-001", false, 0},   // another kind's tag
      {MovementKind::Receiving, "[入]20170311-01", false, 0},    // too few digits
      {MovementKind::Receiving, "[入]20170311-0001", false, 0},  // surplus leading zero
      {MovementKind::Receiving, "[入]20170311-000", false, 0},
      {MovementKind::Receiving, "[入]20170231-001", false, 0},  // no such day
      {MovementKind::Receiving, "[入]20170311-001A", false, 0},
      {MovementKind::Receiving, "X[入]20170311-001", false, 0},
      {MovementKind::Receiving, "手工单20170311", false, 0},
  };
  for (const Case& c : cases) {
    const auto slip = movements::parse_slip_number(c.kind, c.text);
    EXPECT_EQ(slip.has_value(), c.standard) << c.text.toStdString();
    if (slip && c.standard) {
      EXPECT_EQ(slip->serial, c.serial) << c.text.toStdString();
    }
  }
  EXPECT_EQ(movements::format_slip_number(MovementKind::Receiving, QDate(2017, 1, 5), 9), "[入]20170105-009");
  EXPECT_EQ(movements::format_slip_number(MovementKind::Loss, QDate(2017, 1, 5), 1000), "[报]20170105-1000");
}

TEST_F(SlipNumbersTest, TheDaysLatestStandardSlipOfTheKindContinues) {
  EXPECT_EQ(movements::slip_number_of_date(db(), MovementKind::Receiving, kDay), "[入]20170311-001");

  // Inserted out of order and with several lines per slip: the highest serial wins, whatever the
  // order the rows come back in.
  add("[入]20170311-003");
  add("[入]20170311-001");
  add("[入]20170311-002");
  add("[入]20170311-003");
  // Neither another kind, nor another day, nor hand-typed forms take part.
  add("[出]20170311-008", "2");
  add("[入]20170311-009", "2");
  add("[入]20170312-005");
  add("[入]20170311-0007");
  add("[入]20170311-004备用");
  add("手工单20170311-099");
  EXPECT_EQ(movements::slip_number_of_date(db(), MovementKind::Receiving, kDay), "[入]20170311-003");
  EXPECT_EQ(movements::slip_number_of_date(db(), MovementKind::Issuing, kDay), "[出]20170311-008");
  EXPECT_EQ(movements::slip_number_of_date(db(), MovementKind::Loss, kDay), "[报]20170311-001");
  EXPECT_EQ(movements::slip_number_of_date(db(), MovementKind::Receiving, kDay.addDays(1)), "[入]20170312-005");
  EXPECT_EQ(movements::slip_number_of_date(db(), MovementKind::Receiving, kDay.addDays(2)), "[入]20170313-001");
}

TEST_F(SlipNumbersTest, SerialsPastNineHundredNinetyNineKeepCounting) {
  add("[入]20170311-999");
  add("[入]20170311-1000");
  add("[入]20170311-998");
  EXPECT_EQ(movements::slip_number_of_date(db(), MovementKind::Receiving, kDay), "[入]20170311-1000");
  EXPECT_EQ(movements::advance_slip_number(db(), MovementKind::Receiving, "[入]20170311-999", kDay).number,
            "[入]20170311-1000");
  EXPECT_EQ(movements::advance_slip_number(db(), MovementKind::Receiving, "[入]20170311-1000", kDay).number,
            "[入]20170311-1001");
}

TEST_F(SlipNumbersTest, NewNumberFollowsAUsedNumberAndKeepsAnUnusedOne) {
  add("[入]20170311-009");
  add("[入]20170301-004");
  add("临时单");
  add("[入]20170311-002");

  struct Case {
    QString number;
    bool in_use;
    QString next;
  };
  const Case cases[] = {
      {"[入]20170311-009", true, "[入]20170311-010"},
      // The number's own date counts, not the date box's.
      {"[入]20170301-004", true, "[入]20170301-005"},
      {"[入]20170311-010", false, "[入]20170311-010"},
      // A used hand-typed number: the slip after the latest standard slip of the date box's day.
      {"临时单", true, "[入]20170311-010"},
  };
  for (const Case& c : cases) {
    const auto next = movements::advance_slip_number(db(), MovementKind::Receiving, c.number, kDay);
    EXPECT_EQ(next.in_use, c.in_use) << c.number.toStdString();
    EXPECT_EQ(next.number, c.next) << c.number.toStdString();
  }
  // Issuing rows under a receiving number do not make it a used receiving slip.
  add("[入]20170311-020", "2");
  EXPECT_FALSE(movements::advance_slip_number(db(), MovementKind::Receiving, "[入]20170311-020", kDay).in_use);
  EXPECT_EQ(movements::count_slip_movements(db(), MovementKind::Issuing, "[入]20170311-020"), 1);
}

}  // namespace

namespace {

TEST_F(SlipNumbersTest, AFailedReadProposesNoNumber) {
  add("[入]20170311-004");
  // The movements cannot be read (as when the file is damaged or locked away).
  ASSERT_TRUE(db().exec("ALTER TABLE 试剂变动 RENAME TO 试剂变动_away"));
  EXPECT_FALSE(movements::latest_slip_serial(db(), MovementKind::Receiving, kDay).has_value());
  EXPECT_FALSE(movements::slip_number_of_date(db(), MovementKind::Receiving, kDay).has_value());
  EXPECT_FALSE(movements::count_slip_movements(db(), MovementKind::Receiving, "[入]20170311-004").has_value());
  for (const QString number : {"[入]20170311-004", "手工单"}) {
    const auto next = movements::advance_slip_number(db(), MovementKind::Receiving, number, kDay);
    EXPECT_FALSE(next.ok) << number.toStdString();
    EXPECT_TRUE(next.number.isEmpty()) << number.toStdString();
  }
  ASSERT_TRUE(db().exec("ALTER TABLE 试剂变动_away RENAME TO 试剂变动"));
  EXPECT_EQ(movements::slip_number_of_date(db(), MovementKind::Receiving, kDay), "[入]20170311-004");
}

}  // namespace

// Two workstations that choose the day's next slip number at once, each choosing and writing in
// one transaction, get different numbers: the second one's transaction waits for the first.
TEST_F(SlipNumbersTest, TwoWorkstationsChoosingTheNextNumberAtOnceGetDifferentNumbers) {
  add("[入]20170311-003");
  const platform::DatabaseLocation where = db().location();

  platform::Transaction first(db(), platform::unchecked());
  ASSERT_TRUE(first.active());
  const auto first_latest = movements::latest_slip_serial(db(), MovementKind::Receiving, kDay);
  ASSERT_TRUE(first_latest);
  const QString first_number = movements::format_slip_number(MovementKind::Receiving, kDay, *first_latest + 1);

  // The other workstation starts choosing while the first has read but not yet written: it waits
  // for the write lock, and its number comes after the first's.
  QString second_number;
  testing_support::race_for_the_write_lock(
      where,
      [&](platform::Database& second) {
        platform::Transaction tx(second, platform::unchecked());
        ASSERT_TRUE(tx.active());
        const auto latest = movements::latest_slip_serial(second, MovementKind::Receiving, kDay);
        ASSERT_TRUE(latest);
        second_number = movements::format_slip_number(MovementKind::Receiving, kDay, *latest + 1);
        receiving_test::add_receipt(second, second_number, kDay, 1, 1, 1.0, "常温柜");
        EXPECT_TRUE(tx.commit());
      },
      [&] {
        add(first_number);
        EXPECT_TRUE(first.commit());
      });

  EXPECT_EQ(first_number, "[入]20170311-004");
  EXPECT_EQ(second_number, "[入]20170311-005");
}
