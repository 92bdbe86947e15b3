// Every list, count and colour that sorts batches by expiry, on the store's side and the
// department's, puts each batch in the same class: expired on its expiry day, near expiry from
// tomorrow up to and including the last day of the window.
#include <gtest/gtest.h>

#include <map>

#include "issuing/issue_checks.h"
#include "issuing/loss_data.h"
#include "queries/stock_query_data.h"
#include "queries/stock_query_rules.h"
#include "stock/overview_data.h"
#include "stock/warning_data.h"
#include "support/fixture.h"
#include "support/store_seed.h"

namespace {

using testing_support::exec_ok;

const QDate kToday(2017, 3, 11);
constexpr int kStoreDays = 30;  // the department's window is its fixed 60 days
constexpr int kDepartment = 7;

enum State { None, Expired, Near };

struct Case {
  const char* batch;
  QString stored;  // 有效期 as stored
  State store, department;
};

QString day(int offset, const char* time = "00:00:00") {
  return kToday.addDays(offset).toString(QStringLiteral("yyyy-MM-dd ")) + QLatin1String(time);
}

const Case kCases[] = {
    {"D-1", day(-1), Expired, Expired},
    {"D0", day(0), Expired, Expired},
    {"D0-PM", day(0, "15:30:00"), Expired, Expired},
    {"D1", day(1), Near, Near},
    {"D29", day(29), Near, Near},
    {"D30", day(30), Near, Near},
    {"D30-PM", day(30, "23:59:59"), Near, Near},
    {"D31", day(31), None, Near},
    {"D59", day(59), None, Near},
    {"D60", day(60), None, Near},
    {"D61", day(61), None, None},
    {"NONE", QString(), None, None},
};

class ExpiryListsTest : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    const qint64 reagent = testing_support::StoreSeed(db()).reagent({.name = "甲"});
    for (const Case& c : kCases) {
      const QVariant stored = c.stored.isEmpty() ? QVariant() : QVariant(c.stored);
      exec_ok(db(), "INSERT INTO 库存表 (试剂ID, 批号, 有效期, 数量, 单价) VALUES (?, ?, ?, 1, 1)",
              {reagent, c.batch, stored});
      exec_ok(db(),
              "INSERT INTO 部门库存 (部门ID, 试剂ID, 批号, 有效期, 数量, 单价, 出库ID) VALUES (?, ?, ?, ?, 1, 1, 0)",
              {kDepartment, reagent, c.batch, stored});
    }
  }

  static QStringList expected(State state, bool department) {
    QStringList out;
    for (const Case& c : kCases)
      if ((department ? c.department : c.store) == state) out << c.batch;
    out.sort();
    return out;
  }
  template <typename Rows>
  static QStringList batches(const Rows& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.batch;
    out.sort();
    return out;
  }
};

TEST_F(ExpiryListsTest, EveryListCountAndColourClassesABatchAlike) {
  using movements::DepartmentClass;
  using movements::WarningClass;
  const stock::StockFigures figures = stock::stock_figures(db(), kToday, kStoreDays);
  for (const State state : {Expired, Near}) {
    SCOPED_TRACE(state == Expired ? "expired" : "near expiry");
    const QStringList store = expected(state, false);
    const QStringList department = expected(state, true);
    const WarningClass c = state == Expired ? WarningClass::Expired : WarningClass::NearExpiry;
    // The store's warning window and its start-up counts.
    EXPECT_EQ(batches(stock::list_expiry_rows(db(), c, kToday, kStoreDays)), store);
    EXPECT_EQ(stock::count_rows(db(), movements::warning_rows(c, kToday, kStoreDays)), store.size());
    // The overview: the counts of batches and the amounts (each batch is worth 1).
    EXPECT_EQ(state == Expired ? figures.expired_batches : figures.near_expiry_batches, store.size());
    EXPECT_EQ(state == Expired ? figures.expired : figures.near_expiry, double(store.size()));
    const auto slice =
        stock::OverviewFigure::of_stock(state == Expired ? stock::StockSlice::Expired : stock::StockSlice::NearExpiry);
    EXPECT_EQ(stock::overview_figure(db(), slice, kToday, kStoreDays), double(store.size()));
    // The stock query's 已经过期试剂 and 将要过期试剂.
    const queries::StockDetailQuery query{
        state == Expired ? queries::StockDetailView::Expired : queries::StockDetailView::NearExpiry,
        0,
        {},
        kToday,
        kStoreDays};
    EXPECT_EQ(batches(queries::list_stock_batches(db(), query)), store);
    // The loss page's lists.
    EXPECT_EQ(batches(state == Expired ? issuing::expired_stock(db(), kToday)
                                       : issuing::near_expiry_stock(db(), kToday, kStoreDays)),
              store);
    // The department's warning window and its stock page's lists.
    const DepartmentClass d = state == Expired ? DepartmentClass::Expired : DepartmentClass::NearExpiry;
    EXPECT_EQ(batches(stock::list_department_expiry(db(), d, kDepartment, kToday)), department);
    EXPECT_EQ(stock::count_rows(db(), movements::department_rows(d, kToday, kDepartment)), department.size());
  }
  // The detail's colours and the issuing check, batch by batch.
  for (const Case& c : kCases) {
    const QDate expiry = platform::date_time_from_sql(c.stored).date();
    const int colour = c.store == Expired ? queries::kRed : c.store == Near ? queries::kBlue : -1;
    EXPECT_EQ(queries::expiry_colour(expiry, kToday, kStoreDays), colour) << c.batch;
    EXPECT_EQ(issuing::is_expired(platform::date_time_from_sql(c.stored), QDateTime(kToday, QTime(0, 0))),
              c.store == Expired)
        << c.batch;
  }
}

}  // namespace
