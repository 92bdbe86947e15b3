/*
 * Tests the prompt that the issuing and loss pages show, and what its buttons do to the page
 * behind it. Building a PromptWindow sets the page's quantity to 1; OK then runs the action chosen
 * by the reason text, and Cancel runs none. A fake page notes its calls in order, so a test can
 * compare the whole sequence. Tests of show_prompt queue a handler beforehand that presses the key
 * while the dialog is up.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/prompt_window.h"
#include "support/fixture.h"

namespace {

// Stands in for the issuing and loss pages; records what the prompt did, in order.
class FakePages : public core::PromptTarget {
 public:
  QStringList calls;
  QString quantity;
  // Runs inside the write call, so a test can look at the prompt's state at that very moment.
  std::function<void()> on_write;

  void set_outbound_quantity_text(const QString& text) override {
    quantity = text;
    calls << "quantity:" + text;
  }
  void focus_outbound_department() override { calls << "focus department"; }
  void focus_outbound_person() override { calls << "focus person"; }
  void put_outbound_stock_into_quantity() override { calls << "outbound stock"; }
  void put_loss_stock_into_quantity() override { calls << "loss stock"; }
  void write_outbound_movement() override {
    calls << "write";
    // Most tests leave on_write empty, and calling an empty std::function throws.
    if (on_write) on_write();
  }
};

}  // namespace

class PromptWindowTest : public testing_support::AppFixture {};

TEST_F(PromptWindowTest, OkActsByTheReason) {
  struct Case {
    const char* reason;
    const char* action;  // empty: OK only closes
  };
  // The reason has to match as a whole: 报损部门未选中 contains 部门未选中, but on the loss path OK must not
  // move the focus to the issuing page's department.
  const Case cases[] = {{"部门未选中", "focus department"}, {"人员未选中", "focus person"},
                        {"出库大于库存", "outbound stock"},  {"报损大于库存", "loss stock"},
                        {"没有库存", ""},                    {"没有权限", ""},
                        {"报损部门未选中", ""},              {"报损人员未选中", ""},
                        {"报损原因未选中", ""},              {"没有报损权限", ""}};
  for (const Case& c : cases) {
    FakePages pages;
    core::PromptWindow prompt(pages, QString::fromUtf8(c.reason), "库存不足");
    EXPECT_EQ(prompt.windowTitle(), "禾檀软件友情提示：");
    EXPECT_EQ(prompt.标签1->text(), "库存不足");
    // Checked before the click, so the quantity is set by opening the prompt and not by OK.
    EXPECT_EQ(pages.quantity, "1") << c.reason;  // whatever the reason, also on the loss paths
    EXPECT_TRUE(prompt.按钮_取消->isHidden()) << c.reason;
    // With Cancel hidden, OK sits at x 167; the two-button layout in the next test puts it at 86.
    EXPECT_EQ(prompt.按钮_确定->geometry(), QRect(167, 55, 75, 24));
    prompt.按钮_确定->click();
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    QStringList expected{"quantity:1"};
    if (*c.action) expected << QString::fromUtf8(c.action);
    EXPECT_EQ(pages.calls, expected) << c.reason;
  }
}

TEST_F(PromptWindowTest, ExpiredReagentIsIssuedOnlyAfterOkAndAfterTheWindowClosed) {
  FakePages pages;
  {
    core::PromptWindow prompt(pages, "试剂过期", "该试剂已过期，是否继续出库？");
    EXPECT_FALSE(prompt.按钮_取消->isHidden());
    EXPECT_EQ(prompt.按钮_确定->geometry(), QRect(86, 62, 75, 24));
    EXPECT_EQ(prompt.按钮_取消->geometry(), QRect(252, 62, 75, 24));
    prompt.按钮_取消->click();
    EXPECT_EQ(prompt.result(), QDialog::Rejected);
  }
  EXPECT_EQ(pages.calls, QStringList{"quantity:1"});

  pages.calls.clear();
  core::PromptWindow prompt(pages, "试剂过期", "该试剂已过期，是否继续出库？");
  // A new QDialog's result equals Rejected, so this fails if the movement is written before the
  // prompt has been accepted.
  pages.on_write = [&] { EXPECT_EQ(prompt.result(), QDialog::Accepted); };
  prompt.按钮_确定->click();
  EXPECT_EQ(pages.calls, (QStringList{"quantity:1", "write"}));
}

TEST_F(PromptWindowTest, EnterOnOkActsLikeAClick) {
  FakePages pages;
  // Queued first, because show_prompt does not return until the dialog has been answered.
  desktop->modal_handlers.push_back([](QDialog& dialog) {
    // A cast to a reference throws if another kind of dialog turns up, so the key cannot go to the
    // wrong window.
    auto& prompt = dynamic_cast<core::PromptWindow&>(dialog);
    QTest::keyClick(prompt.按钮_确定, Qt::Key_Return);
  });
  EXPECT_EQ(core::show_prompt(pages, "出库大于库存", "出库数量大于库存数量！"), QDialog::Accepted);
  EXPECT_EQ(pages.calls, (QStringList{"quantity:1", "outbound stock"}));
}

TEST_F(PromptWindowTest, EnterOnCancelOfAnExpiredReagentIssuesNothing) {
  FakePages pages;
  desktop->modal_handlers.push_back([](QDialog& dialog) {
    auto& prompt = dynamic_cast<core::PromptWindow&>(dialog);
    prompt.show();
    // A dialog can hand Enter to its default button. With the focus on Cancel, Enter must count as
    // Cancel, and the calls below must hold no "write".
    prompt.按钮_取消->setFocus();
    QTest::keyClick(prompt.按钮_取消, Qt::Key_Return);
  });
  EXPECT_EQ(core::show_prompt(pages, "试剂过期", "该试剂已过期，是否继续出库？"), QDialog::Rejected);
  EXPECT_EQ(pages.calls, QStringList{"quantity:1"});
}
