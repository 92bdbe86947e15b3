// The purchase templates window when what it reads or writes fails: a window that could not read
// the templates says so and writes nothing, and a tests-per-person cell that was not saved says
// why and shows what is stored.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTest>
#include <functional>
#include <memory>

#include "core/session.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "purchasing/template_data.h"
#include "purchasing/template_link_window.h"
#include "support/catalogue.h"
#include "support/failed_writes.h"
#include "support/fault_proxy.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace purchasing;

namespace {

constexpr int kColTests = 6;

// The window is made inside the tests rather than in SetUp, because some faults must be in place
// before it opens and reads.
class TemplateWindowFailureTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    StoreSeed(db()).user({.name = "张三", .id = 2});  // the acting user's row: every write looks for it
    core::session().current_user_name = "张三";
    core::session().current_user_id = "2";
  }
  // A headcount template of the user with one reagent, chosen in an open window.
  void open_template_with_a_link() {
    // The name matches the session's user, so the owner rule lets the edits through and a failed
    // save has to come from the fault under test.
    const Actor actor{"张三", false};
    const TemplateOutcome made = create_template(db(), kHeadcountTemplate, "入职体检", actor);
    ASSERT_EQ(made.status, TemplateWrite::Done);
    link_ = link_reagent(db(), made.key, "入职体检", kHepatitisB, "乙肝表面抗原", actor).key;
    ASSERT_GT(link_, 0);
    // The template and its link are stored first, so the window finds them when it reads.
    window = std::make_unique<TemplateLinkWindow>(kTemplateOpenerMain);
    ASSERT_TRUE(window->connected());
    platform::Tree& tree = *window->树型框_模块名称;
    // Opening the first kind replaces its placeholder with the stored template, which then stands
    // at item 2.
    tree.open_item(1);
    ASSERT_EQ(tree.item_caption(2), "入职体检");
    tree.set_current_item(2);
    ASSERT_EQ(links().row_count(), 2);
    // Messages from opening are dropped, so that a test can count those caused by its own edit.
    desktop->messages.clear();
  }
  // Follows the steps of a user's edit: the double click opens the cell, the text is put in, and
  // the signal tells the window to save it.
  void type_tests(const QString& text) {
    emit links().double_clicked(1, kColTests);
    links().put_cell(1, kColTests, text);
    emit links().cell_edited(1, kColTests);
  }
  platform::Grid& links() { return *window->高级表格_模块关联试剂; }
  int stored_tests() { return db().scalar("SELECT 测试 FROM 关联 WHERE ID = ?", {link_}).toInt(); }

  qint64 link_ = 0;
  std::unique_ptr<TemplateLinkWindow> window;
};

TEST_F(TemplateWindowFailureTest, TemplatesThatCannotBeReadAreSaidAndNothingCanBeWritten) {
  // With the table renamed, reading the templates fails while the connection itself still works.
  // That is why the window still counts as connected below.
  exec_ok(db(), "ALTER TABLE 模块名称 RENAME TO 模块名称_gone");
  TemplateLinkWindow w(kTemplateOpenerMain);
  ASSERT_TRUE(w.connected());
  expect_read_failure_said();
  // The words 已关联了 introduce a number of links, which must not be claimed when nothing was read.
  EXPECT_FALSE(w.标签_提示信息->text().contains("已关联了")) << w.标签_提示信息->text().toStdString();
  for (const int button : {0, 1, 2}) EXPECT_FALSE(w.toolbar_button(button)->isEnabled()) << button;
  EXPECT_FALSE(w.高级表格_侯选->isEnabled());

  // Once every kind is read whole, the window writes again.
  exec_ok(db(), "ALTER TABLE 模块名称_gone RENAME TO 模块名称");
  w.树型框_模块名称->open_item(1);
  // One kind read again is not enough: the other is still unread, so creating stays disabled.
  EXPECT_FALSE(w.toolbar_button(0)->isEnabled());
  // The custom kind and its placeholder are the last two items, so counting back 2 finds the kind
  // however many items the first one now holds.
  w.树型框_模块名称->open_item(w.树型框_模块名称->count_items() - 2);
  EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
  EXPECT_TRUE(w.toolbar_button(0)->isEnabled());
}

TEST_F(TemplateWindowFailureTest, TestsPerPersonNotSavedSayWhyAndShowWhatIsStored) {
  struct Case {
    const char* what;
    std::function<void()> before, after;
    QString message;
  };
  // Declared outside the cases because one step starts the transaction and another ends it.
  std::unique_ptr<platform::Transaction> saving;
  // The steps capture by reference and look at the window when they run, so the table can be built
  // before the window exists.
  const Case cases[] = {
      {"while another workstation saves",
       [&] {
         // Shortens the wait of the window's connection for the write lock, which the transaction
         // on db() holds while the edit is tried.
         ASSERT_TRUE(wait_briefly_for_the_write_lock(window->外部数据库1));
         saving = std::make_unique<platform::Transaction>(db(), platform::unchecked());
       },
       [&] { saving.reset(); }, kLockHeldText},
      {"refused", [&] { ASSERT_TRUE(refuse_updates(db(), "关联")); }, [&] { ASSERT_TRUE(allow_inserts(db(), "关联")); },
       "试剂[乙肝表面抗原]的测试/人保存失败！"},
  };
  open_template_with_a_link();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    type_tests("3");
    // The fault is lifted before the checks, so the stored value is read without it and the next
    // case starts from a working store.
    c.after();
    ASSERT_EQ(desktop->messages.size(), 1u);
    EXPECT_EQ(desktop->messages[0].text, c.message);
    // Both the store and the cell show 1, the number a new link starts with, so the typed 3 is
    // gone from the grid too.
    EXPECT_EQ(stored_tests(), 1);
    EXPECT_EQ(links().cell_text(1, kColTests), "1");
    desktop->messages.clear();
  }
}

TEST_F(TemplateWindowFailureTest, TestsPerPersonWhoseCommitAnswerWasLostShowAsStoredOnceTheServerAnswers) {
  if (!on_postgresql()) GTEST_SKIP() << "about a database server";
  FaultProxy cable(db().location(), 2500);
  ASSERT_TRUE(cable.ready());
  // This comes before the window is opened, so that its connection runs through the proxy.
  open_windows_through(cable);
  open_template_with_a_link();
  expect_answer_lost(cable, *desktop, "模块[入职体检]", [&] { type_tests("3"); });
  // The save did reach the server; what was lost was the answer to the commit. The store therefore
  // holds 3 although the window could not know it.
  EXPECT_EQ(stored_tests(), 3);
  desktop->messages.clear();
  // The window has to correct the cell by itself. The wait keeps the event loop running for up to
  // 20 seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return links().cell_text(1, kColTests) == "3"; }, 20000));
  EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
}

}  // namespace
