/*
 * Exercises the reagent data functions against a real test database: turning typed search text
 * into a condition, listing, adding, updating, deleting, bulk limits, group counts, expired
 * certificates and lookup values. Rows are put in through the fixture's helpers or plain SQL, the
 * function under test is called, and the outcome is checked by its return value, by reading the
 * tables back and often by the operation log. The list functions exist in two forms, as Reagent
 * objects and as a table of texts, and both are held to the same results.
 */
#include <gtest/gtest.h>

#include "catalogue/reagent_data.h"
#include "platform/texts.h"
#include "reagent_lookups.h"
#include "support/fixture.h"

using namespace catalogue;

namespace {

class ReagentDataTest : public testing_support::AppFixture {
 protected:
  platform::WriteResult add(const Reagent& r) { return catalogue_test::add_reagent_with_its_lookups(db(), r); }
  // Returns the new row's key. The optional arguments let a test set only what its search or
  // filter depends on; the manufacturer and the certificate date stay unset.
  qint64 reagent(const QString& name, const QString& pinyin, const QString& group, const QString& status = "1",
                 const QString& barcode = {}) {
    Reagent r;
    r.name = name;
    r.pinyin = pinyin;
    r.spec = "100T";
    r.unit = "盒";
    r.group = group;
    r.status = status;
    r.barcode = barcode;
    return add(r).key;
  }
  // Writes the row directly, with just a kind and a quantity of 1, which is enough for the delete
  // check to find the reagent in use.
  void movement(qint64 reagent_id, const QString& kind) {
    db().exec("INSERT INTO 试剂变动 (变动标志, 试剂ID, 数量) VALUES (?, ?, 1)", {kind, reagent_id});
  }
  QStringList names(const std::vector<Reagent>& rows) {
    QStringList out;
    for (const Reagent& r : rows) out << r.name;
    return out;
  }
  // Same result as the overload above, but for the list as texts, so one expected list can be
  // compared with both forms.
  QStringList names(const platform::TextTable& rows) {
    QStringList out;
    for (int i = 0; i < rows.size(); ++i) out << reagent_of_texts(rows, i).name;
    return out;
  }
};

// A search box has no selector for the kind of search, so the first character left after dropping
// spaces decides which column is searched. Full-width input is classed like its half-width form,
// but the text itself is passed on unchanged.
TEST(ReagentTextConditionTest, KindFollowsTheFirstCharacterInHalfWidth) {
  struct Case {
    QString typed;
    ReagentTextField field;
    QString text;
  };
  const Case cases[] = {
      {"", ReagentTextField::AnyCode, ""},
      {"   ", ReagentTextField::AnyCode, ""},
      {"T P", ReagentTextField::Pinyin, "TP"},            // spaces anywhere are dropped
      {"tp", ReagentTextField::Pinyin, "tp"},
      {"692", ReagentTextField::Barcode, "692"},
      {"总蛋白", ReagentTextField::Name, "总蛋白"},
      {"\u3000总 蛋白", ReagentTextField::Name, "总蛋白"},  // ideographic space too
      {"ＴＰ", ReagentTextField::Pinyin, "ＴＰ"},          // judged half width, searched as typed
      {"６９", ReagentTextField::Barcode, "６９"},
      {"_A", ReagentTextField::Pinyin, "_A"},              // the signs between Z and a count as letters
      {"-x", ReagentTextField::AllTexts, "-x"},
      {"(总", ReagentTextField::AllTexts, "(总"},
  };
  for (const Case& c : cases) {
    const auto condition = reagent_text_condition(c.typed);
    EXPECT_EQ(condition.field, c.field) << c.typed.toStdString();
    EXPECT_EQ(condition.text, c.text) << c.typed.toStdString();
  }
}

// One set of seven reagents serves all the cases. The one without a group and the one without a
// pinyin code must appear in no result, and the name with a percent sign shows that such signs are
// matched literally.
TEST_F(ReagentDataTest, ListFiltersByStatusTextAndGroupInUseFirst) {
  reagent("总蛋白", "ZDB", "生化", "1", "9625168100001");
  // Only this barcode contains 692. The common prefix starts with 962, so a search for 692 cannot
  // hit the others by accident.
  reagent("白蛋白", "BDB", "生化", "0", "9625168692005");
  reagent("ATP酶", "ATPM", "生化");
  reagent("乙肝表面抗原", "YGBMKY", "免疫", "1", "9625168200003");
  reagent("无组别", "WZB", "");
  reagent("无代码", "", "生化");
  reagent("50%乙醇", "50%YC", "免疫");

  using S = ReagentStatusFilter;
  struct Case {
    S status;
    QString typed;
    QString group;
    QStringList expected;
  };
  // The disabled 白蛋白 comes last although its code BDB sorts before YGBMKY and ZDB, because status
  // outranks the code. Searching 5 finds the three reagents with a barcode, as their prefix
  // contains a 5, but not 50%乙醇, which has the digit only in its name and code.
  const Case cases[] = {
      // In-use first, then by pinyin code; no pinyin code or no group: not listed.
      {S::All, "", "", {"50%乙醇", "ATP酶", "乙肝表面抗原", "总蛋白", "白蛋白"}},
      {S::All, "", "生化", {"ATP酶", "总蛋白", "白蛋白"}},
      {S::InUse, "", "生化", {"ATP酶", "总蛋白"}},
      {S::Disabled, "", "", {"白蛋白"}},
      {S::All, "tp", "", {"ATP酶"}},        // contains, letter case ignored
      {S::All, "DB", "", {"总蛋白", "白蛋白"}},
      {S::All, "692", "", {"白蛋白"}},      // barcode digits anywhere
      {S::All, "蛋白", "", {"总蛋白", "白蛋白"}},
      {S::All, "乙", "免疫", {"50%乙醇", "乙肝表面抗原"}},
      {S::All, "5", "", {"乙肝表面抗原", "总蛋白", "白蛋白"}},  // a digit searches barcodes only
      {S::All, "-%", "", {}},               // % and _ are no wildcards
      {S::All, "%", "", {"50%乙醇"}},       // other signs search name, code and barcode
      {S::All, "_", "", {}},
      {S::All, "ZDB", "免疫", {}},
  };
  for (const Case& c : cases) {
    ReagentListQuery q;
    q.status = c.status;
    q.text = reagent_text_condition(c.typed);
    q.group = c.group;
    // Both forms of the list must agree in content and in order.
    EXPECT_EQ(names(list_reagents(db(), q)), c.expected) << c.typed.toStdString() << " in " << c.group.toStdString();
    EXPECT_EQ(names(list_reagent_texts(db(), q)), c.expected) << c.typed.toStdString() << " as texts";
  }
}

TEST_F(ReagentDataTest, TheListAsTextsGivesTheSameReagents) {
  const qint64 maker = db().insert("INSERT INTO 厂商 (名称, 拼音代码, 停用) VALUES ('罗氏', 'LS', '使用中')");
  // Name, specification, approval number, paths and the other descriptive texts differ from one
  // another, so a text read from the wrong column shows up in the comparison.
  Reagent full;
  full.name = "总蛋白";
  full.pinyin = "ZDB";
  full.spec = "2x50ml";
  full.unit = "盒";
  full.group = "生化";
  full.maker_id = maker;
  full.approval_number = "国药准字1";
  full.barcode = "9625168100001";
  full.status = "0";
  full.lower_limit = 0.1;
  full.upper_limit = 12.75;
  full.tests = 300;
  full.label_print = "0";
  full.certificate_path = "a/证.jpg";
  full.form_path = "b.png";
  full.certificate_expiry = QDate(2019, 3, 11);
  full.registration_number = "注册1";
  full.tender_code = "T-1";
  ASSERT_TRUE(add(full).ok());
  reagent("白蛋白", "BDB", "生化");  // no maker, no date, default limits

  // Flattens a reagent to texts so that a mismatch prints readably. Seventeen significant digits
  // tell any two doubles apart, so a limit such as 0.1 must survive the way through text exactly;
  // a missing date becomes "none".
  auto fields = [](const Reagent& r) {
    return QStringList{QString::number(r.id), r.name, r.pinyin, r.spec, r.unit, r.group, QString::number(r.maker_id),
                       r.maker_name, r.approval_number, r.barcode, r.status, QString::number(r.lower_limit, 'g', 17),
                       QString::number(r.upper_limit, 'g', 17), QString::number(r.tests), r.label_print,
                       r.certificate_path, r.form_path,
                       r.certificate_expiry ? r.certificate_expiry->toString(Qt::ISODate) : QStringLiteral("none"),
                       r.registration_number, r.tender_code};
  };
  const std::vector<Reagent> listed = list_reagents(db(), ReagentListQuery{});
  const platform::TextTable table = list_reagent_texts(db(), ReagentListQuery{});
  ASSERT_EQ(listed.size(), 2u);
  ASSERT_EQ(table.size(), 2);
  // Index 1 is the fully filled reagent: it has status 0 and so follows the one in use.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(fields(reagent_of_texts(table, i)), fields(listed[size_t(i)]));
  EXPECT_EQ(listed[1].maker_name, "罗氏");

  // Only the reagent dated 2019-03-11 lies before the given day; the other has no date and is not
  // reported.
  EXPECT_EQ(names(list_expired_certificate_texts(db(), "生化", QDate(2020, 1, 1))), QStringList{"总蛋白"});
}

TEST_F(ReagentDataTest, ListCarriesTheManufacturerNameAndKeepsNoDateEmpty) {
  const qint64 maker = db().insert("INSERT INTO 厂商 (名称, 拼音代码, 停用) VALUES ('罗氏', 'LS', '已停用')");
  Reagent r;
  r.name = "总蛋白";
  r.pinyin = "ZDB";
  r.group = "生化";
  r.maker_id = maker;
  r.certificate_expiry = QDate(2019, 3, 11);
  const qint64 with_date = add(r).key;
  // The same object is added again under a new name, so the second reagent keeps the manufacturer
  // and differs by having no date.
  r.name = "白蛋白";
  r.certificate_expiry.reset();
  const qint64 without_date = add(r).key;

  // Dates are stored as text with a midnight time part, which SQL written by hand has to match.
  EXPECT_EQ(db().scalar("SELECT 证书效期 FROM 试剂信息表 WHERE 试剂ID = ?", {with_date}).toString(),
            "2019-03-11 00:00:00");
  // A missing date is stored as NULL, not as an empty text, and comes back as an empty optional.
  EXPECT_TRUE(db().scalar("SELECT 证书效期 IS NULL FROM 试剂信息表 WHERE 试剂ID = ?", {without_date}).toBool());
  const auto read = read_reagent(db(), without_date);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->maker_name, "罗氏");  // a disabled manufacturer's name is still shown
  EXPECT_FALSE(read->certificate_expiry.has_value());
}

// Movements of kinds 1, 2 and 3 and order lines each block a delete. Rows in 关联 do not: they are
// removed along with the reagent.
TEST_F(ReagentDataTest, DeleteIsRefusedWhileAMovementOrAnOrderLineNamesTheReagentAndItsLinksGoWithIt) {
  struct Case {
    QString name;
    QString movement;  // empty: none
    QString other;     // rows of other tables that name the reagent
    DeleteOutcome expected;
  };
  const Case cases[] = {
      {"未使用", "", "", DeleteOutcome::Deleted},
      {"已入库", "1", "", DeleteOutcome::InUse},
      {"已出库", "2", "", DeleteOutcome::InUse},
      {"已报损", "3", "", DeleteOutcome::InUse},
      {"仅有订单", "", "订单明细", DeleteOutcome::InUse},
      {"仅有关联", "", "关联", DeleteOutcome::Deleted},
  };
  for (const Case& c : cases) {
    const qint64 id = reagent(c.name, "X", "生化");
    if (!c.movement.isEmpty()) movement(id, c.movement);
    if (c.other == "订单明细") db().exec("INSERT INTO 订单明细 (试剂ID) VALUES (?)", {id});
    if (c.other == "关联") db().exec("INSERT INTO 关联 (试剂ID, 模块ID) VALUES (?, 1)", {id});
    // Clears what the set-up logged, so the log afterwards holds only what delete_reagent wrote:
    // one entry on success, none on refusal.
    db().exec("DELETE FROM 用户操作信息");
    EXPECT_EQ(delete_reagent(db(), id, c.name), c.expected) << c.name.toStdString();
    const bool gone = c.expected == DeleteOutcome::Deleted;
    EXPECT_EQ(read_reagent(db(), id).has_value(), !gone) << c.name.toStdString();
    EXPECT_EQ(log_items(), gone ? QStringList{"试剂编辑|删除[" + c.name + "]试剂信息"} : QStringList{})
        << c.name.toStdString();
    // Holds in every case: only the last one has a link row, and that one must vanish with its
    // reagent.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 关联 WHERE 试剂ID = ?", {id}).toInt(), 0) << c.name.toStdString();
  }
  // An unknown key is reported as Failed, which callers can tell from InUse.
  EXPECT_EQ(delete_reagent(db(), 9999, "不存在"), DeleteOutcome::Failed);
}

TEST_F(ReagentDataTest, UpdateWritesTheBarcodeOnlyWhenAskedAndNamesAsTyped) {
  const qint64 id = reagent("总蛋白", "ZDB", "生化", "1", "12345678");  // a hand-typed number
  auto r = *read_reagent(db(), id);
  // Quotes of both kinds must pass through the update and the log text unchanged.
  r.name = "O'Brien \"总\" 蛋白";
  r.spec = "2x50mL";
  r.barcode = "9625168000009";
  // The last argument decides whether the barcode is written. With false the changed number in r
  // is ignored and 12345678 stays; with true it replaces it.
  ASSERT_TRUE(update_reagent(db(), r, false));
  auto stored = *read_reagent(db(), id);
  EXPECT_EQ(stored.name, r.name);
  EXPECT_EQ(stored.spec, "2x50mL");
  EXPECT_EQ(stored.barcode, "12345678");
  ASSERT_TRUE(update_reagent(db(), r, true));
  EXPECT_EQ(read_reagent(db(), id)->barcode, "9625168000009");
  EXPECT_EQ(log_items().last(), "试剂编辑|修改[O'Brien \"总\" 蛋白]试剂信息");

  r.id = 9999;  // gone: reported, nothing logged
  // Counted beforehand, since the earlier updates have already written entries.
  const int logs = log_items().size();
  EXPECT_FALSE(update_reagent(db(), r, true));
  EXPECT_EQ(log_items().size(), logs);
}

// The last argument is the key of the reagent being edited, whose own row is left out of the
// search. A reagent not yet saved passes 0, so all rows are looked at.
TEST_F(ReagentDataTest, BarcodeInUseLooksAtOtherReagentsOnly) {
  const qint64 a = reagent("A", "A", "生化", "1", "9625168100001");
  const qint64 b = reagent("B", "B", "生化");
  EXPECT_EQ(barcode_in_use(db(), "9625168100001", a), false);  // its own number
  EXPECT_EQ(barcode_in_use(db(), "9625168100001", b), true);
  EXPECT_EQ(barcode_in_use(db(), "9625168100001", 0), true);   // a new reagent
  // These twelve digits are the stored number without its check digit, and still do not match.
  EXPECT_EQ(barcode_in_use(db(), "962516810000", 0), false);   // whole text only
}

TEST_F(ReagentDataTest, BulkLimitsChangeTheListedGroupInOneTransaction) {
  std::vector<qint64> chemistry = {reagent("总蛋白", "ZDB", "生化"), reagent("白蛋白", "BDB", "生化")};
  const qint64 immunology = reagent("乙肝", "YG", "免疫");
  // Reads lower and upper limit straight from the table, in that order.
  auto limits = [this](qint64 id) {
    const auto rs = db().query("SELECT 下限, 上限 FROM 试剂信息表 WHERE 试剂ID = ?", {id});
    return std::pair{rs.number(0, 0), rs.number(0, 1)};
  };

  struct Case {
    LimitKind kind;
    double value;
    bool ok;
    std::pair<double, double> expected;  // of the group's reagents afterwards
    QString log;
  };
  // The cases run one after the other on the same rows, so each expectation carries the earlier
  // results: 2.5 stays when the upper limit becomes 12, and both refused values leave {2.5, 12}.
  // The two limits are not compared here: a lower limit of 2.5 is accepted while the upper one is
  // still 0. Both writes its value to both columns.
  const Case cases[] = {
      {LimitKind::Lower, 2.5, true, {2.5, 0}, "一键设置试剂下限"},
      {LimitKind::Upper, 12, true, {2.5, 12}, "一键设置试剂上限"},
      {LimitKind::Lower, -1, false, {2.5, 12}, ""},  // refused, nothing changed
      {LimitKind::Upper, -3, false, {2.5, 12}, ""},
      {LimitKind::Both, 0, true, {0, 0}, "一键取消试剂上下限"},
  };
  for (const Case& c : cases) {
    const int logs_before = log_items().size();
    const LimitsOutcome outcome = set_limits(db(), chemistry, c.kind, c.value, c.log);
    EXPECT_EQ(outcome.ok, c.ok);
    for (qint64 id : chemistry) EXPECT_EQ(limits(id), c.expected) << c.value;
    // The group takes no part in the call; only the listed keys are changed, so this reagent keeps
    // its zeros.
    EXPECT_EQ(limits(immunology), (std::pair<double, double>{0, 0}));
    // An accepted command logs one entry for the whole list, not one per reagent, and a refused
    // one logs nothing.
    EXPECT_EQ(log_items().size(), logs_before + (c.ok ? 1 : 0));
    if (c.ok) {
      EXPECT_EQ(log_items().last(), "试剂编辑|" + c.log);
    }
  }

  // A reagent deleted meanwhile is reported, the others are set.
  std::vector<qint64> with_gone = chemistry;
  with_gone.push_back(9999);
  // A missing key does not make the call fail: ok stays true and the caller learns from missing
  // which reagents were skipped.
  const LimitsOutcome outcome = set_limits(db(), with_gone, LimitKind::Lower, 3, "一键设置试剂下限");
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.updated, chemistry);
  EXPECT_EQ(outcome.missing, std::vector<qint64>{9999});

  // An empty list changes nothing and still logs the command.
  EXPECT_TRUE(set_limits(db(), {}, LimitKind::Upper, 5, "一键设置试剂上限").ok);
}

TEST_F(ReagentDataTest, GroupCountsCountEveryStatus) {
  // The groups come from the lookup rows with FID 3, so 临检 is reported with 0 although no reagent
  // belongs to it.
  db().exec("INSERT INTO 试剂基础设置 (FID, 内容, 序号) VALUES ('3', '生化', 1), ('3', '免疫', 2), ('3', '临检', 3)");
  reagent("A", "A", "生化");
  reagent("B", "B", "生化", "0");
  reagent("C", "C", "免疫");
  reagent("D", "D", "");
  // The reagent with an empty group counts only here: the total is 4 while the groups add up to 2
  // + 1 + 0 = 3.
  EXPECT_EQ(count_all_reagents(db()), 4);
  const auto groups = reagent_group_counts(db());
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].group, "生化");
  EXPECT_EQ(groups[0].count, 2);
  EXPECT_EQ(groups[1].count, 1);
  EXPECT_EQ(groups[2].count, 0);
}

// A certificate whose last day is today already counts as expired, and a disabled reagent is still
// reported. Tomorrow's date, another group and a missing date are left out.
TEST_F(ReagentDataTest, ExpiredCertificatesIncludeTodayAndDisabledReagents) {
  auto with_expiry = [this](const QString& name, const QString& group, QDate expiry, const QString& status) {
    Reagent r;
    r.name = name;
    r.pinyin = name;
    r.group = group;
    r.status = status;
    r.certificate_expiry = expiry;
    add(r);
  };
  const QDate today(2017, 3, 11);
  with_expiry("今天", "生化", today, "1");
  with_expiry("昨天停用", "生化", today.addDays(-1), "0");
  with_expiry("明天", "生化", today.addDays(1), "1");
  with_expiry("别组", "免疫", today.addDays(-5), "1");
  reagent("无效期", "WXQ", "生化");
  EXPECT_EQ(names(list_expired_certificates(db(), "生化", today)), (QStringList{"今天", "昨天停用"}));
}

TEST_F(ReagentDataTest, OffersAddLookupValuesAndManufacturers) {
  // Read before the add, because the new value is expected to get the next number after it.
  const qint64 before = max_lookup_value_id(db()).value();
  ASSERT_TRUE(add_lookup_value(db(), 4, "支"));
  EXPECT_EQ(db().scalar("SELECT 序号 FROM 试剂基础设置 WHERE 内容 = '支'").toLongLong(), before + 1);
  EXPECT_TRUE(lookup_texts(db(), 4).contains("支"));
  const qint64 maker = add_maker(db(), "迈瑞生物").key;
  ASSERT_GT(maker, 0);
  const auto rs = db().query("SELECT 拼音代码, 停用 FROM 厂商 WHERE 厂商ID = ?", {maker});
  // The manufacturer was added by name alone; its code is built from the pinyin initials, here
  // MRSW for 迈瑞生物, and it starts out in use.
  EXPECT_EQ(rs.text(0, 0), "MRSW");
  EXPECT_EQ(rs.text(0, 1), "使用中");
  ASSERT_EQ(makers_in_use(db()).size(), 1u);
}

// Texts that do not fit are refused as a whole instead of being cut. The border is 255 characters,
// counted as characters and not as bytes: 255 Chinese characters still go in, while 256 letters do
// not.
TEST_F(ReagentDataTest, TextsLongerThanTheirColumnsAreRefused) {
  Reagent r;
  r.name = QString(5000, QChar(0x8BD5));
  r.pinyin = "SJ";
  const auto added = add(r);
  EXPECT_EQ(added.status, platform::WriteStatus::TooLong);
  // A refused add hands back key 0, so a caller cannot take it for a stored reagent.
  EXPECT_EQ(added.key, 0);
  r.name = QString(255, QChar(0x8BD5));
  const auto fits = add(r);
  ASSERT_TRUE(fits);
  r.id = fits.key;
  r.spec = QString(256, 'm');
  EXPECT_EQ(update_reagent(db(), r, false).status, platform::WriteStatus::TooLong);
  r.spec.clear();
  // The same overlong barcode is refused when it is to be written and does no harm when it is not,
  // so the length check covers only the columns being written.
  r.barcode = QString(256, '9');
  EXPECT_EQ(update_reagent(db(), r, true).status, platform::WriteStatus::TooLong);
  EXPECT_EQ(update_reagent(db(), r, false).key, fits.key);  // the barcode is not written
  EXPECT_EQ(add_maker(db(), QString(256, 'm')).status, platform::WriteStatus::TooLong);
  EXPECT_EQ(add_lookup_value(db(), 4, QString(256, 'u')).status, platform::WriteStatus::TooLong);
  // The single row is the 255-character reagent; the refused calls have left nothing behind in
  // these three tables.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 试剂信息表").toInt(), 1);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 厂商").toInt(), 0);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 试剂基础设置 WHERE FID = '4'").toInt(), 0);
}

}  // namespace
