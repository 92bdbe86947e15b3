// The reagent editor's boxes show a loaded reagent by the start of its texts, where one reagent
// is told from another, however it was reached; what the keeper types stays in view.
#include <QTest>

#include "reagent_editor_test_support.h"

using namespace reagent_tests;

namespace {

class ReagentEditorLongTextsTest : public ReagentEditorFixture {};

TEST_F(ReagentEditorLongTextsTest, ALoadedReagentShowsTheStartOfItsNameCodeAndMaker) {
  const QString name = "丙型肝炎病毒核糖核酸（HCV RNA）定量检测试剂盒（PCR-荧光探针法）";
  testing_support::exec_ok(db(), "UPDATE 厂商 SET 名称 = ? WHERE 厂商ID = ?",
                           {"江北市第二人民医院生物医学工程研究所股份有限公司", roche});
  seed(name, "生化");
  seed("丙型肝炎病毒抗体检测试剂盒（酶联免疫吸附法）配套质控品三水平", "生化");
  auto w = open_editor();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  QLineEdit* maker = w->组合框_生产厂家->lineEdit();
  ASSERT_NE(maker, nullptr);
  // Loading one after the other: each box shows its start whichever reagent it held before.
  for (const QString& shown : {QString("丙型肝炎病毒抗体检测试剂盒（酶联免疫吸附法）配套质控品三水平"), name}) {
    SCOPED_TRACE(shown.toStdString());
    ASSERT_TRUE(pick_row(*w, shown));
    ASSERT_EQ(w->编辑框_试剂名称->text(), shown);
    for (QLineEdit* box : {w->编辑框_试剂名称, w->编辑框_拼音代码, maker}) {
      SCOPED_TRACE(box->objectName().toStdString());
      ASSERT_GT(box->fontMetrics().horizontalAdvance(box->text()), box->width()) << "the box cuts the text";
      EXPECT_EQ(box->cursorPosition(), 0);
    }
  }
  // Typing at the end of the name keeps the cursor where the keeper types.
  w->编辑框_试剂名称->setFocus();
  w->编辑框_试剂名称->end(false);
  QTest::keyClicks(w->编辑框_试剂名称, "A");
  EXPECT_EQ(w->编辑框_试剂名称->text(), name + "A");
  EXPECT_EQ(w->编辑框_试剂名称->cursorPosition(), w->编辑框_试剂名称->text().size());
}

TEST_F(ReagentEditorLongTextsTest, EveryBoxShowsTheStartOfALongTextAfterEachSearchKey) {
  const QString name = "丙型肝炎病毒核糖核酸（HCV RNA）定量检测试剂盒（PCR-荧光探针法）";
  const qint64 id = seed(name, "生化");
  testing_support::exec_ok(db(), "UPDATE 试剂信息表 SET 规格 = ?, 批准文号 = ? WHERE 试剂ID = ?",
                           {"48人份/盒（含阴阳性质控品及内标各一管，另附提取试剂一套）",
                            "国食药监械（准）字2026第3400123号（更）附产品技术要求及说明书", id});
  auto w = open_editor();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  // Each key typed into the search lists the reagent again and loads it into the same boxes.
  QTest::keyClicks(w->编辑框_拼音检索, "BXGY");
  ASSERT_EQ(w->编辑框_试剂名称->text(), name);
  for (QLineEdit* box : {w->编辑框_试剂名称, w->编辑框_拼音代码, w->编辑框_试题规格, w->编辑框_批准文号}) {
    SCOPED_TRACE(box->objectName().toStdString());
    ASSERT_GT(box->fontMetrics().horizontalAdvance(box->text()), box->width()) << "the box cuts the text";
    EXPECT_EQ(box->cursorPosition(), 0);
  }
}

}  // namespace
