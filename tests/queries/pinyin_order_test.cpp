#include <gtest/gtest.h>

#include "queries/ledger_data.h"
#include "queries/stock_query_data.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace queries;
using namespace testing_support;

namespace {

// By code point 丙 < 乙 < 血 < 雪; a reader looks for them by pinyin: B, X, Y. Two names share
// their code and stand by name; a reagent without a code comes first on either engine.
const QStringList kPinyinOrder = {"HIV抗体", "丙肝抗体", "血糖试剂", "雪糖试剂", "乙肝表面抗原"};

class PinyinOrderTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    StoreSeed seed(db());
    maker = seed.manufacturer(QStringLiteral("科华生物"));
    supplier = seed.supplier(QStringLiteral("华东试剂"));
    for (const char* name : {"乙肝表面抗原", "血糖试剂", "HIV抗体", "雪糖试剂", "丙肝抗体"}) {
      const qint64 reagent =
          seed.reagent({.name = QString::fromUtf8(name), .group = QStringLiteral("免疫"), .maker = maker});
      seed.receive({.reagent = reagent,
                    .supplier = supplier,
                    .batch = QString::fromUtf8(name),
                    .expiry = kSeedDay.addYears(1),
                    .quantity = 2,
                    .price = 3,
                    .place = QStringLiteral("冷藏柜")});
    }
    exec_ok(db(), QStringLiteral("UPDATE 试剂信息表 SET 拼音代码 = NULL WHERE 试剂名称 = 'HIV抗体'"));
  }
  qint64 maker = 0, supplier = 0;
};

template <class Rows, class NameOf>
QStringList names_of(const Rows& rows, NameOf name_of) {
  QStringList out;
  for (const auto& row : rows) out << name_of(row);
  return out;
}

TEST_F(PinyinOrderTest, LedgersAndStockViewsListReagentsByPinyin) {
  EXPECT_EQ(names_of(ledger_reagents(db(), std::nullopt), [](const LedgerReagent& r) { return r.name; }), kPinyinOrder);
  EXPECT_EQ(names_of(general_ledger_rows(db(), kSeedDay, kSeedDay, std::nullopt),
                     [](const GeneralLedgerRow& r) { return r.name; }),
            kPinyinOrder);
  EXPECT_EQ(names_of(stocked_reagents(db()), [](const QueryListItem& r) { return r.text; }), kPinyinOrder);
  const std::tuple<StockDetailView, qint64, QString> views[] = {{StockDetailView::All, 0, {}},
                                                                {StockDetailView::ByGroup, 0, "免疫"},
                                                                {StockDetailView::ByPlace, 0, "冷藏柜"},
                                                                {StockDetailView::BySupplier, supplier, {}},
                                                                {StockDetailView::ByMaker, maker, {}}};
  for (const auto& [view, key, text] : views) {
    StockDetailQuery q;
    q.view = view;
    q.key = key;
    q.text = text;
    q.today = kSeedDay;
    EXPECT_EQ(names_of(list_stock_batches(db(), q), [](const StockBatchRow& r) { return r.name; }), kPinyinOrder)
        << int(q.view);
  }
}

TEST_F(PinyinOrderTest, GroupsAndPlacesComeByPinyinToo) {
  StoreSeed seed(db());
  for (const char* group : {"乙型肝炎", "血液", "丙型肝炎"}) {
    const qint64 reagent = seed.reagent({.name = QString::fromUtf8(group) + "质控", .group = QString::fromUtf8(group)});
    seed.receive({.reagent = reagent, .supplier = supplier, .place = QString::fromUtf8(group) + "柜"});
  }
  EXPECT_EQ(names_of(ledger_groups(db()), [](const QString& g) { return g; }),
            QStringList({"丙型肝炎", "免疫", "血液", "乙型肝炎"}));
  EXPECT_EQ(names_of(stock_places(db()), [](const QueryListItem& p) { return p.text; }),
            QStringList({"丙型肝炎柜", "冷藏柜", "血液柜", "乙型肝炎柜"}));
}

}  // namespace
