// Lists of Chinese names in full pinyin order, syllable by syllable, on either engine: every kind
// of name (departments, persons, places, groups, suppliers, makers, reagents, templates, users)
// through the functions that feed the pages, and the combos and trees the keeper reads.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "catalogue/catalogue_values.h"
#include "catalogue/lookup_data.h"
#include "catalogue/partner_data.h"
#include "catalogue/partner_window.h"
#include "catalogue/reagent_data.h"
#include "catalogue/reagent_editor_window.h"
#include "core/login_data.h"
#include "core/program_values.h"
#include "issuing/issue_data.h"
#include "issuing/issuing_page.h"
#include "issuing/loss_page.h"
#include "platform/combo.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "purchasing/add_order_lines_data.h"
#include "purchasing/add_order_lines_window.h"
#include "purchasing/order_generation_data.h"
#include "purchasing/template_data.h"
#include "purchasing/template_link_window.h"
#include "queries/chart_data.h"
#include "queries/general_ledger_pane.h"
#include "queries/ledger_data.h"
#include "queries/movement_query_data.h"
#include "queries/query_page.h"
#include "queries/stock_query_data.h"
#include "receiving/inbound_page.h"
#include "receiving/receipt_data.h"
#include "receiving/receipt_slip_data.h"
#include "stock/warning_data.h"
#include "support/fake_frame.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;

namespace {

// Pinyin order as a Chinese reader has it: 蔡 cai before 陈 chen although their initials CM and CJ
// stand the other way round; 张 zhang, 赵 zhao, 周 zhou, 朱 zhu the reverse of ZG ZL ZQ ZW; 北 bei
// before 博 bo, 门 men before 免 mian, 尿 niao before 凝 ning.
const QStringList kPinyinOrder = {"北方",     "博奥", "蔡明", "陈静", "李娜", "刘洋", "门诊检验室", "免疫室", "尿液",
                                  "凝血酶原", "孙磊", "王芳", "吴敏", "杨帆", "张伟", "赵丽",       "周强",   "朱刚"};
// The order the names are entered in: neither pinyin nor initials order.
const int kEntryOrder[] = {15, 1, 8, 3, 16, 9, 0, 12, 6, 2, 17, 5, 13, 7, 11, 14, 4, 10};
// Lookup values are listed in the order the keeper gave them (序号), here the order of entry.
const QStringList kKeeperOrder = [] {
  // Built at start-up from the two constants above, which must stay defined before it in this
  // file. The first names are 赵丽 (15), 博奥 (1) and 尿液 (8).
  QStringList out;
  for (const int i : kEntryOrder) out << kPinyinOrder[i];
  return out;
}();

// Reduces rows of any type to the one text that is compared; text_of picks the field, so lists
// with differently named fields share the same expectations.
QStringList texts(const auto& rows, const auto& text_of) {
  QStringList out;
  for (const auto& row : rows) out << text_of(row);
  return out;
}

// The items of a combo, its empty item left out.
QStringList items(const platform::ComboBox& combo) {
  QStringList out;
  for (int i = 0; i < combo.count(); ++i)
    if (!combo.item_text(i).isEmpty()) out << combo.item_text(i);
  return out;
}

// The captions of a tree's items at a depth, a count "[n]" after a name left out.
QStringList captions(const platform::Tree& tree, int depth) {
  // The text before the first bracket is kept, so a caption such as 陈静[3] gives 陈静 and one without
  // a bracket stays whole.
  QStringList out;
  for (int i = 0; i < tree.count_items(); ++i)
    if (tree.item_depth(i) == depth) out << tree.item_caption(i).section(QLatin1Char('['), 0, 0);
  return out;
}

// Row 0 holds the headers, so reading starts at 1. last_row is included in the result; a negative
// value means down to the end of the grid.
QStringList column(const platform::Grid& grid, int c, int first_row = 1, int last_row = -1) {
  QStringList out;
  for (int r = first_row; r < (last_row < 0 ? grid.row_count() : last_row + 1); ++r) out << grid.cell_text(r, c);
  return out;
}

// Uses the same eighteen names for each kind of record, so one expected order serves all the
// lists. Each name gets its own supplier, maker, group, place, department, person, reagent, user
// and template, linked by one receipt and one issue, because many lists show only names that are
// in use.
class PinyinOrderTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    StoreSeed seed(db());
    int position = 0;
    // The unit the reagents below refer to.
    seed.lookup(catalogue::kUnits, QStringLiteral("盒"), 1);
    for (const int i : kEntryOrder) {
      const QString name = kPinyinOrder[i];
      // Positions run from 1 in order of entry, which is what makes the keeper's order differ from
      // pinyin order.
      ++position;
      for (const int category :
           {catalogue::kDepartments, catalogue::kPersons, catalogue::kReagentGroups, catalogue::kStoragePlaces})
        seed.lookup(category, name, position);
      // The key is kept because the receipt below needs it.
      const qint64 supplier = seed.supplier(name);
      catalogue::Reagent r;
      r.name = name;
      // Sharing one code also means that a search for X finds all the reagents and that the code
      // cannot decide their order; only the name can.
      r.pinyin = QStringLiteral("X");  // the stored code is whatever the keeper typed
      r.unit = QStringLiteral("盒");
      r.group = name;
      // A reagent stores its maker by key, so the maker row is made first.
      r.maker_id = seed.manufacturer(name);
      r.status = QStringLiteral("1");
      r.tests = 10;
      const qint64 reagent = catalogue::add_reagent(db(), r).key;
      // Without a reagent key the receipt and the issue would have nothing to refer to, so seeding
      // stops here.
      ASSERT_GT(reagent, 0);
      // Leaves stock in a batch that does not expire for a year, and puts the supplier, the batch
      // and the place in use. The stock lists and the supplier lists draw on this receipt.
      const SeedBatch batch = seed.receive({.reagent = reagent,
                                            .supplier = supplier,
                                            .batch = name,
                                            .expiry = kSeedDay.addYears(1),
                                            .quantity = 3,
                                            .price = 2,
                                            .place = name});
      // Must follow the receipt, whose movement key names the batch to issue from. It is what
      // gives the issue tree and the yearly summary their persons and departments.
      seed.issue({.batch = batch.movement, .department = name, .person = name});
      seed.user({.name = name});
      // Written straight into the table as a custom template, the type that the template lists and
      // the link window are asked for below.
      exec_ok(db(), "INSERT INTO 模块名称 (名称, 模块类型, 生成人员) VALUES (?, '自定义', '管理员')", {name});
    }
  }
};

// The list functions of every page, one row each.
TEST_F(PinyinOrderTest, EveryListFunctionGivesItsNamesInPinyinOrder) {
  using namespace catalogue;
  // The row types name their shown text differently (text, name or caption), hence one small
  // reader for each.
  const auto item_text = [](const auto& item) { return item.text; };
  const auto name = [](const auto& row) { return row.name; };
  const auto caption = [](const auto& item) { return item.caption; };
  const auto lookup = [&](int category) { return texts(lookup_values(db(), category), item_text); };
  // An empty node: the candidates are asked for the whole store, so no narrower scope is chosen.
  const purchasing::ScopeNode whole_store{};
  // Pairs a label for failure messages with a function that fetches the list. The functions run
  // only in the loop below and in this order, so a step that changes the store affects itself and
  // the entries after it. A new page list is covered by adding a row here.
  const std::vector<std::pair<const char*, std::function<QStringList()>>> lists = {
      {"editor's makers", [&] { return texts(makers_in_use(db()), name); }},
      {"supplier tree", [&] { return texts(list_partners(db(), PartnerMode::Supplier), name); }},
      {"maker tree", [&] { return texts(list_partners(db(), PartnerMode::Manufacturer), name); }},
      {"catalogue", [&] { return texts(list_reagents(db(), {}), name); }},
      {"receiving suppliers", [&] { return texts(receiving::suppliers_in_use(db()), item_text); }},
      {"receiving groups", [&] { return receiving::reagent_groups(db()); }},
      {"receiving search", [&] { return texts(receiving::search_reagents(db(), {}), name); }},
      {"receipt tree by supplier",
       [&] { return texts(receiving::receipt_groups(db(), receiving::SlipTreeMode::BySupplier, 2017, 3), item_text); }},
      {"edit window suppliers", [&] { return texts(receiving::all_suppliers(db()), item_text); }},
      {"issuing search",
       [&] { return texts(issuing::search_stock(db(), issuing::StockColumn::PinyinCode, "X"), name); }},
      {"issue tree by person",
       [&] {
         // These leaves are already plain strings, so the reader hands them back unchanged.
         return texts(
             issuing::month_leaves(db(), movements::MovementKind::Issuing, issuing::SlipOrganisation::Person, 2017, 3),
             [](const QString& s) { return s; });
       }},
      {"query reagents", [&] { return texts(queries::moved_reagents(db()), item_text); }},
      {"query suppliers", [&] { return texts(queries::query_suppliers(db()), item_text); }},
      {"query makers", [&] { return texts(queries::query_makers(db()), item_text); }},
      {"stock query reagents", [&] { return texts(queries::stocked_reagents(db()), item_text); }},
      {"stock query places", [&] { return texts(queries::stock_places(db()), item_text); }},
      {"stock query batches",
       [&] {
         // Only the day is set; the other conditions keep their defaults, so no batch is filtered
         // out.
         queries::StockDetailQuery all;
         all.today = kSeedDay;
         return texts(queries::list_stock_batches(db(), all), name);
       }},
      {"stock summary",
       [&] { return texts(queries::list_reagent_stock(db(), queries::ReagentStockList::Summary), name); }},
      {"ledger reagents", [&] { return texts(queries::ledger_reagents(db(), std::nullopt), name); }},
      {"general ledger",
       [&] { return texts(queries::general_ledger_rows(db(), kSeedDay, kSeedDay, std::nullopt), name); }},
      {"yearly summary departments",
       [&] { return texts(queries::consumption_departments(db()), [](const QString& s) { return s; }); }},
      {"chart suppliers", [&] { return texts(queries::chart_suppliers(db()), item_text); }},
      {"chart stock pie by maker",
       [&] { return texts(queries::stock_pie_rows(db(), queries::StockPie::ByMaker), name); }},
      {"add-lines suppliers",
       [&] { return texts(purchasing::add_scope_items(db(), purchasing::kAddSupplier), caption); }},
      {"add-lines groups", [&] { return texts(purchasing::rollup_items(db(), purchasing::kByGroup), caption); }},
      {"add-lines candidates",
       [&] { return texts(purchasing::scope_candidates(db(), purchasing::kAddWholeStore, whole_store), name); }},
      {"templates", [&] { return texts(purchasing::templates_of_type(db(), purchasing::kCustomTemplate), name); }},
      {"template candidates",
       [&] { return texts(purchasing::link_candidates(db(), purchasing::CandidateSet::Custom, ""), name); }},
      {"warning window summary of limits",
       [&] {
         // Three of each reagent were received, so a lower limit of 9 puts all eighteen below it
         // and onto the list. The change stays in the store for the entry that follows, the login
         // users, which does not depend on limits.
         exec_ok(db(), "UPDATE 试剂信息表 SET 下限 = 9");
         return texts(stock::list_limit_rows(db(), movements::WarningClass::BelowLimit), name);
       }},
      {"login users",
       [&] {
         QStringList users = texts(core::list_login_users(db()), name);
         // The administrator is not one of the seeded names. Its place is checked first: 北方, 博奥,
         // 蔡明 and 陈静 fill 0 to 3 and 李娜 comes after it.
         EXPECT_EQ(users.indexOf("管理员"), 4);  // guan, between chen and li
         // Taken out once its place is known, so the rest can be compared with the common order.
         users.removeAll("管理员");
         return users;
       }},
  };
  // The label tells which list failed, and EXPECT lets the remaining lists still be checked.
  for (const auto& [what, list] : lists) EXPECT_EQ(list(), kPinyinOrder) << what;

  // The lookup values keep the display order the keeper arranges in the lookup editor.
  const std::vector<std::pair<const char*, std::function<QStringList()>>> lookup_lists = {
      {"departments", [&] { return lookup(kDepartments); }},
      {"persons", [&] { return lookup(kPersons); }},
      {"groups", [&] { return lookup(kReagentGroups); }},
      {"places", [&] { return lookup(kStoragePlaces); }},
      {"editor's groups", [&] { return lookup_texts(db(), kReagentGroups); }},
      {"editor's group tree", [&] { return texts(reagent_group_counts(db()), [](const auto& g) { return g.group; }); }},
      {"receiving places", [&] { return texts(receiving::storage_places(db()), item_text); }},
      {"edit window departments", [&] { return texts(receiving::lookup_items(db(), kDepartments), item_text); }},
      {"query groups", [&] { return texts(queries::query_reagent_groups(db()), item_text); }},
      {"stock query groups", [&] { return texts(queries::stock_query_groups(db()), item_text); }},
  };
  for (const auto& [what, list] : lookup_lists) EXPECT_EQ(list(), kKeeperOrder) << what;
}

// The combos and trees the issue names, as the pages show them.
class PinyinOrderPagesTest : public PinyinOrderTest {
 protected:
  // The store is seeded before the frame and any page exist, since pages fill their combos from
  // it.
  void SetUp() override {
    PinyinOrderTest::SetUp();
    // These values are shared by the whole program, so they are reset to keep one test's choices
    // from reaching the next.
    catalogue::catalogue_values() = catalogue::CatalogueValues{};
    frame = std::make_unique<FakeFrame>(db());
    frame->window().show();
  }
  // Takes things down in reverse: open popups, then the frame, then the base fixture with its
  // database. PinyinOrderTest has no tear-down of its own, so the base one is called directly.
  void TearDown() override {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    // Released here and not left to the destructor, because the frame was built on db() and must
    // go before the base fixture is torn down.
    frame.reset();
    AppFixture::TearDown();
  }
  std::unique_ptr<FakeFrame> frame;
};

// Departments, persons and places follow the keeper's order on these pages, while suppliers follow
// pinyin.
TEST_F(PinyinOrderPagesTest, IssuingLossAndReceivingCombos) {
  // Given the frame's window as parent, so the page is not deleted in the test.
  auto* issuing = new issuing::IssuingPage(*frame, &frame->window());
  // Entering the page is what loads its combos, so it has to come before they are read.
  issuing->enter_page();
  EXPECT_EQ(items(*issuing->组合框_出库领取部门), kKeeperOrder);
  EXPECT_EQ(items(*issuing->组合框_出库领取人员), kKeeperOrder);
  // The preselected department is the first in the keeper's order, 赵丽, and not the first in pinyin
  // order, 北方.
  EXPECT_EQ(issuing->组合框_出库领取部门->currentText(), kKeeperOrder.front());  // the first is chosen

  auto* loss = new issuing::LossPage(*frame, &frame->window());
  loss->enter_page();
  EXPECT_EQ(items(*loss->组合框_报损部门), kKeeperOrder);
  EXPECT_EQ(items(*loss->组合框_报损人员), kKeeperOrder);

  auto* inbound = new receiving::InboundPage(*frame, &frame->window());
  inbound->inbound_page_setup();
  EXPECT_EQ(items(*inbound->组合框_存放地点), kKeeperOrder);
  EXPECT_EQ(items(*inbound->组合框_供应商), kPinyinOrder);
  // The list of groups is filled when this button is clicked.
  inbound->按钮_选择组别试剂->click();
  QStringList groups;
  for (int i = 0; i < inbound->列表框_显示组别->count(); ++i) groups << inbound->列表框_显示组别->item(i)->text();
  // Groups offered for picking reagents come in pinyin order here, unlike the group combos of the
  // editor and the query page, which keep the keeper's order.
  EXPECT_EQ(groups, kPinyinOrder);
}

// The windows here take no frame, so the connection is checked before the editor's contents are
// read.
TEST_F(PinyinOrderPagesTest, CatalogueTreesAndCombos) {
  catalogue::ReagentEditorWindow editor;
  ASSERT_TRUE(editor.connected());
  // The names stand at depth 2 of the tree; items at other depths are passed over.
  EXPECT_EQ(captions(*editor.树型框_试剂信息, 2), kKeeperOrder);
  EXPECT_EQ(items(*editor.组合框_试剂组别), kKeeperOrder);
  EXPECT_EQ(items(*editor.组合框_生产厂家), kPinyinOrder);

  catalogue::PartnerWindow suppliers(catalogue::PartnerMode::Supplier);
  EXPECT_EQ(captions(*suppliers.树型框1, 2), kPinyinOrder);
}

// The combos are read first, before the click that switches to the general ledger.
TEST_F(PinyinOrderPagesTest, QueryPageCombosAndTheYearlySummary) {
  // Shared program state, set before the page is built so that the test does not depend on which
  // query was used last.
  core::program_values().last_query_kind = 1;
  core::program_values().current_query_page = 0;
  auto* page = new queries::QueryPage(*frame, &frame->window());
  page->enter_page();
  EXPECT_EQ(items(*page->组合框_试剂名称), kPinyinOrder);
  EXPECT_EQ(items(*page->组合框_试剂供应商), kPinyinOrder);
  EXPECT_EQ(items(*page->组合框_试剂生产厂家), kPinyinOrder);
  EXPECT_EQ(items(*page->组合框_试剂组别), kKeeperOrder);

  // The year's issues summed by department: one row per department, then the total.
  page->单选框_总账查询->click();
  queries::GeneralLedgerPane& general = *page->general_ledger;
  // The kind of summary and the year are both chosen before the confirming click, which fills the
  // grid from them.
  general.单选框_按部门汇总->click();
  general.组合框_查询年度->setCurrentIndex(general.组合框_查询年度->findText("2017"));
  general.按钮_确定查询2->click();
  const platform::Grid& grid = *general.高级表格_总账查询;
  // One header row, eighteen departments and the total make twenty rows. A wrong count stops the
  // test before the names are read.
  ASSERT_EQ(grid.row_count(), 1 + kPinyinOrder.size() + 1);
  // Ends at row 18, so the total in the last row is not taken for a department.
  EXPECT_EQ(column(grid, 1, 1, int(kPinyinOrder.size())), kPinyinOrder);
}

// Compares candidate grids and trees in the two purchasing windows; both grids hold the reagent
// name in column 2.
TEST_F(PinyinOrderPagesTest, AddLinesAndTemplateCandidates) {
  purchasing::AddOrderLinesWindow add_lines({purchasing::kAddWholeStore, {}});
  ASSERT_TRUE(add_lines.connected());
  EXPECT_EQ(column(*add_lines.高级表格_检索, 2), kPinyinOrder);
  // Opened with the supplier scope, the window offers a tree of suppliers to choose from.
  purchasing::AddOrderLinesWindow by_supplier({purchasing::kAddSupplier, {}});
  EXPECT_EQ(captions(*by_supplier.树型框1, 2), kPinyinOrder);

  purchasing::TemplateLinkWindow templates(purchasing::kTemplateOpenerMain);
  ASSERT_TRUE(templates.connected());
  platform::Tree& tree = *templates.树型框_模块名称;
  // The kind's node is found by its caption, so the test does not rely on where it stands. The -1
  // for a missing node fails the check below before it can be used as an index.
  const int custom = [&] {
    for (int i = 0; i < tree.count_items(); ++i)
      if (tree.item_caption(i) == "自定义采购模块") return i;
    return -1;
  }();
  ASSERT_GE(custom, 0);
  tree.set_current_item(custom);
  // The node is opened before its templates are collected, and the item count is read again in the
  // loop, so items added by opening are seen.
  tree.open_item(custom);
  QStringList custom_templates;
  for (int i = 0; i < tree.count_items(); ++i)
    if (tree.item_parent(i) == custom) custom_templates << tree.item_caption(i);
  // Only direct children of the node were collected, so templates of another kind cannot slip into
  // the comparison.
  EXPECT_EQ(custom_templates, kPinyinOrder);
  tree.set_current_item(custom + 1);  // a template of the kind: its candidates
  // Clearing a line edit that is already empty sends no textChanged signal. Typing first makes the
  // clearing a real change, and the search ends with no text and so with all the candidates.
  templates.编辑框1->setText("X");
  templates.编辑框1->clear();
  EXPECT_EQ(column(*templates.高级表格_侯选, 2), kPinyinOrder);
}

}  // namespace
