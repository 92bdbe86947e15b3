// Purchase templates and their links: names within a kind, the owner rule on every change, the
// candidates a kind may take and the search over them.
#include <gtest/gtest.h>

#include "purchasing/template_data.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace purchasing;

namespace {

// The flag after the name marks an administrator. A template made by 张三 can be changed by kZhang
// and by kAdmin, while the same call by kLi comes back as NotOwner.
const Actor kZhang{"张三", false};
const Actor kLi{"李四", false};
const Actor kAdmin{"主任", true};

// The tests call the template functions directly, with no window. Refusals are therefore read from
// the returned status, and a later read shows what was or was not written.
class TemplateDataTest : public AppFixture {
 protected:
  // The base class goes first because seed_store writes through the fixture's db().
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
  }
  // Creates a template that must succeed and returns its key. The check is an EXPECT because a
  // gtest ASSERT cannot be used in a function that returns a value.
  qint64 make(const QString& type, const QString& name, const Actor& actor = kZhang) {
    const TemplateOutcome out = create_template(db(), type, name, actor);
    EXPECT_EQ(out.status, TemplateWrite::Done) << name.toStdString();
    return out.key;
  }
  // Counts rows with plain SQL, so that the effect of a delete is not judged by the functions
  // under test.
  int count(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toInt(); }
};

TEST_F(TemplateDataTest, NamesAreUniqueWithinAKindAndOnlyTheOwnerOrAdministratorChangesThem) {
  // The template belongs to 张三, the default actor of make. The calls by kLi below rely on that.
  const qint64 a = make(kCustomTemplate, "入职体检");
  make(kHeadcountTemplate, "入职体检");  // the same name under another kind
  EXPECT_EQ(create_template(db(), kCustomTemplate, "入职体检", kLi).status, TemplateWrite::Duplicate);
  EXPECT_EQ(create_template(db(), kCustomTemplate, "  ", kLi).status, TemplateWrite::Blank);
  // Builds a name of 51 identical characters. No stored template has it, so length alone is what
  // refuses it.
  EXPECT_EQ(create_template(db(), kCustomTemplate, QString(51, QChar(u'名')), kLi).status, TemplateWrite::TooLong);
  EXPECT_EQ(template_creator(db(), a), "张三");
  // An unknown key gives an empty creator rather than an error.
  EXPECT_EQ(template_creator(db(), 999), "");

  // Keeping its own name is no duplicate; taking another template's is.
  const qint64 b = make(kCustomTemplate, "年度体检");
  EXPECT_EQ(rename_template(db(), a, kCustomTemplate, "入职体检", kZhang).status, TemplateWrite::Done);
  EXPECT_EQ(rename_template(db(), a, kCustomTemplate, "年度体检", kZhang).status, TemplateWrite::Duplicate);
  EXPECT_EQ(rename_template(db(), a, kCustomTemplate, "", kZhang).status, TemplateWrite::Blank);
  // A refusal carries the creator's name, so that a caller can say whose template it is.
  const TemplateOutcome refused = rename_template(db(), a, kCustomTemplate, "别名", kLi);
  EXPECT_EQ(refused.status, TemplateWrite::NotOwner);
  EXPECT_EQ(refused.creator, "张三");
  EXPECT_EQ(rename_template(db(), a, kCustomTemplate, "别名", kAdmin).status, TemplateWrite::Done);
  // The administrator makes this call so that the owner rule cannot be the reason for the refusal:
  // an unknown key has a status of its own, Missing.
  EXPECT_EQ(rename_template(db(), 999, kCustomTemplate, "无", kAdmin).status, TemplateWrite::Missing);
  // Two templates, not three: the headcount template made above belongs to another kind. The size
  // is asserted because the next lines index into the list.
  const auto custom = templates_of_type(db(), kCustomTemplate);
  ASSERT_EQ(custom.size(), 2u);
  EXPECT_EQ(custom[0].name, "别名");
  EXPECT_EQ(custom[1].id, b);

  // A delete takes the links along; a refused one leaves both.
  ASSERT_EQ(link_reagent(db(), a, "别名", kHepatitisB, "乙肝表面抗原", kZhang).status, TemplateWrite::Done);
  // The second template links the same reagent, so that the delete below can be seen to take the
  // links of its own template and leave the others.
  ASSERT_EQ(link_reagent(db(), b, "年度体检", kHepatitisB, "乙肝表面抗原", kZhang).status, TemplateWrite::Done);
  EXPECT_EQ(delete_template(db(), a, kLi).status, TemplateWrite::NotOwner);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 关联 WHERE 模块ID = ?", {a}), 1);
  EXPECT_EQ(delete_template(db(), a, kZhang).status, TemplateWrite::Done);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 关联 WHERE 模块ID = ?", {a}), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 模块名称 WHERE ID = ?", {a}), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 关联 WHERE 模块ID = ?", {b}), 1);
  // Deleting twice is reported as Missing, even to the creator.
  EXPECT_EQ(delete_template(db(), a, kZhang).status, TemplateWrite::Missing);
}

TEST_F(TemplateDataTest, LinksAreUniquePerTemplateLoggedAndGuardedByTheOwnerRule) {
  const qint64 t = make(kHeadcountTemplate, "入职体检");
  const TemplateOutcome linked = link_reagent(db(), t, "入职体检", kGlucose, "血糖试剂", kZhang);
  ASSERT_EQ(linked.status, TemplateWrite::Done);
  // The administrator asks here, so the owner rule does not stand in the way and the status comes
  // from the existing link.
  EXPECT_EQ(link_reagent(db(), t, "入职体检", kGlucose, "血糖试剂", kAdmin).status, TemplateWrite::AlreadyLinked);
  EXPECT_EQ(link_reagent(db(), t, "入职体检", kHiv, "HIV抗体", kLi).status, TemplateWrite::NotOwner);
  ASSERT_EQ(link_reagent(db(), t, "入职体检", kHiv, "HIV抗体", kZhang).status, TemplateWrite::Done);

  const auto links = template_links(db(), t);
  ASSERT_EQ(links.size(), 2u);
  // The key returned by link_reagent is that of the link, not of the template. Changing the tests
  // and unlinking take this key.
  EXPECT_EQ(links[0].id, linked.key);
  // A new link starts at 1 test per person.
  EXPECT_EQ(links[0].tests, 1);
  EXPECT_EQ(links[0].name, "血糖试剂");
  EXPECT_EQ(links[0].maker_name, "科华生物");
  EXPECT_EQ(links[1].name, "HIV抗体");
  EXPECT_EQ(links[1].maker_name, "");  // no maker row

  EXPECT_EQ(set_link_tests(db(), linked.key, 3, kLi).status, TemplateWrite::NotOwner);
  EXPECT_EQ(set_link_tests(db(), linked.key, 3, kZhang).status, TemplateWrite::Done);
  EXPECT_EQ(stored_link_tests(db(), linked.key), 3);
  EXPECT_EQ(unlink_reagent(db(), linked.key, "入职体检", "血糖试剂", kLi).status, TemplateWrite::NotOwner);
  EXPECT_EQ(unlink_reagent(db(), linked.key, "入职体检", "血糖试剂", kAdmin).status, TemplateWrite::Done);
  EXPECT_EQ(unlink_reagent(db(), linked.key, "入职体检", "血糖试剂", kAdmin).status, TemplateWrite::Missing);
  // Once the link is gone, changing its tests reports Missing, as unlinking it again does.
  EXPECT_EQ(set_link_tests(db(), linked.key, 2, kAdmin).status, TemplateWrite::Missing);
  // The comparison covers the whole log. Creating the template, the refused attempts, the repeated
  // link and the change from 1 to 3 tests leave no entry; the two links and the one removal do.
  EXPECT_EQ(log_items(), QStringList({"采购订单|向[入职体检]关联[血糖试剂]试剂", "采购订单|向[入职体检]关联[HIV抗体]试剂",
                                      "采购订单|从[入职体检]删除[血糖试剂]试剂"}));
}

TEST_F(TemplateDataTest, TestsPerPersonAreWholeNumbersOfAtLeastOne) {
  // Surrounding spaces are dropped, so " 12 " reads as 12. Zero, negatives, fractions, empty text
  // and Chinese numerals give no value. 99999999999 would fit into a qint64 and is refused all the
  // same.
  const struct {
    const char* text;
    std::optional<qint64> tests;
  } cases[] = {{"1", 1}, {" 12 ", 12}, {"0", std::nullopt}, {"-2", std::nullopt}, {"2.5", std::nullopt},
               {"", std::nullopt}, {"三", std::nullopt}, {"99999999999", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(link_tests_of(c.text), c.tests) << c.text;
}

TEST_F(TemplateDataTest, CandidatesAreReceivedReagentsInUseFoundByNameOrPinyin) {
  StoreSeed seed(db());
  for (const int reagent : {kHepatitisB, kHepatitisC, kGlucose, kDisabled})
    seed.receive({.reagent = reagent, .supplier = kSupplierJia, .quantity = 2, .price = 5});
  // The disabled reagent gets tests per package too. If it stayed out of the counted set for want
  // of that number, the test would not show that being out of use excludes it.
  exec_ok(db(), "UPDATE 试剂信息表 SET 测试 = 100 WHERE 试剂ID IN (?, ?)", {kHepatitisB, kDisabled});
  // Sets the group that the counted list is ordered by once this reagent has tests as well.
  exec_ok(db(), "UPDATE 试剂信息表 SET 组别 = '临检' WHERE 试剂ID = ?", {kHepatitisC});
  // Returns the names in the order the candidates came, so each comparison checks the order along
  // with the contents.
  auto names = [&](CandidateSet set, const QString& typed) {
    QStringList out;
    for (const LinkCandidate& c : link_candidates(db(), set, typed)) out << c.name;
    return out;
  };
  // HIV抗体 was never received; 停用试剂 is not in use; counted sets need tests per package.
  // In pinyin order.
  EXPECT_EQ(names(CandidateSet::Custom, ""), QStringList({"丙肝抗体", "血糖试剂", "乙肝表面抗原"}));
  EXPECT_EQ(names(CandidateSet::Counted, ""), QStringList({"乙肝表面抗原"}));
  exec_ok(db(), "UPDATE 试剂信息表 SET 测试 = 5 WHERE 试剂ID = ?", {kHepatitisC});
  EXPECT_EQ(names(CandidateSet::Counted, ""), QStringList({"丙肝抗体", "乙肝表面抗原"}));  // by group

  EXPECT_EQ(names(CandidateSet::Custom, "肝"), QStringList({"丙肝抗体", "乙肝表面抗原"}));
  // The letters are the initials of 丙肝 (bing gan). 乙肝表面抗原 begins with yi gan, so its initials hold
  // g before b and do not match.
  EXPECT_EQ(names(CandidateSet::Custom, "bg"), QStringList({"丙肝抗体"}));  // pinyin, any case
  EXPECT_EQ(names(CandidateSet::Custom, "ＸＴ"), QStringList());           // classed by the cleaned text, matched as typed
  EXPECT_EQ(names(CandidateSet::Custom, "3"), QStringList());
  // A typed % lists nothing; as a wildcard it would have matched every name.
  EXPECT_EQ(names(CandidateSet::Custom, "%"), QStringList());
  EXPECT_EQ(names(CandidateSet::None, ""), QStringList());

  // The set depends on the opener and the kind together: the custom caption gives Custom from the
  // main opener but None from the department's, and an unknown opener gives None whatever the
  // caption.
  EXPECT_EQ(candidate_set(kTemplateOpenerMain, kHeadcountKindCaption), CandidateSet::Counted);
  EXPECT_EQ(candidate_set(kTemplateOpenerMain, kCustomKindCaption), CandidateSet::Custom);
  EXPECT_EQ(candidate_set(kTemplateOpenerDepartment, kDepartmentKindCaption), CandidateSet::Counted);
  EXPECT_EQ(candidate_set(kTemplateOpenerDepartment, kCustomKindCaption), CandidateSet::None);
  EXPECT_EQ(candidate_set(QStringLiteral("其他"), kCustomKindCaption), CandidateSet::None);
}

}  // namespace
