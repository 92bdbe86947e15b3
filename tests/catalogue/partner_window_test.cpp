/*
 * Works the partner window through its widgets and checks the rows, tree captions, messages and
 * change signals that follow. The fixture's desktop object records messages in order and takes
 * answers, file choices and handlers for modal dialogs from queues, so these must be queued before
 * the click that uses them. Rows are usually written by SQL before the window is built, because
 * building it fills the tree and shows the first partner. Both modes use the same widgets, with
 * labels, table and signal chosen by the mode.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "core/session.h"
#include "catalogue/catalogue_events.h"
#include "catalogue/catalogue_values.h"
#include "catalogue/certificate_preview_window.h"
#include "catalogue/partner_window.h"
#include "catalogue/pictures.h"
#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/tree.h"
#include "support/fixture.h"

using namespace catalogue;

namespace {

class PartnerWindowTest : public testing_support::AppFixture {
 protected:
  // The shared catalogue values outlive a single window, so they are put back to their defaults
  // before each test; otherwise one test could see what another left.
  void SetUp() override {
    AppFixture::SetUp();
    catalogue_values() = CatalogueValues{};
  }
  // Writes the row directly, which leaves no log entry and emits no signal, so tests can count
  // those made by the window. The fixed code X can be told apart from a code made from the name.
  qint64 supplier(const QString& name, const QString& state = kPartnerInUse, const QString& picture = {}) {
    return db().insert("INSERT INTO 供应商 (名称, 拼音代码, 停用, 组织机构) VALUES (?, 'X', ?, ?)",
                       {name, state, picture});
  }
  // Saves a small real PNG in the run directory, since the window reads the file itself when a
  // picture is attached or a partner is loaded.
  QString picture_file(const QString& name) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = run_dir() + "/" + name;
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }
  // Captions in tree order; the root is entry 0, so partners start at 1.
  QStringList tree_items(PartnerWindow& w) {
    QStringList out;
    for (int i = 0; i < w.树型框1->count_items(); ++i) out << w.树型框1->item_caption(i);
    return out;
  }
  // Compares the whole caption, including the suffix of a disabled partner, and returns -1 if
  // there is none.
  int find_item(PartnerWindow& w, const QString& caption) {
    for (int i = 0; i < w.树型框1->count_items(); ++i)
      if (w.树型框1->item_caption(i) == caption) return i;
    return -1;
  }
};

TEST_F(PartnerWindowTest, AnEmptyTableShowsTheRootAloneAndExpiriesThreeYearsAhead) {
  PartnerWindow w(PartnerMode::Supplier);
  ASSERT_TRUE(w.connected());
  EXPECT_EQ(w.windowTitle(), "供应商管理");
  EXPECT_EQ(w.标签_中->text(), "供应商管理");
  EXPECT_EQ(tree_items(w), QStringList({"所有供应商"}));
  EXPECT_TRUE(w.编辑框_名称->text().isEmpty());
  EXPECT_EQ(w.组合框_使用状态->currentText(), "使用中");
  // With no partner to load, the four boxes hold a default date. The literal can only match if the
  // fixture fixes the current day: three years before it is 2017-03-11.
  for (platform::DateBox* box : {w.日期框1, w.日期框2, w.日期框3, w.日期框4})
    EXPECT_EQ(box->date(), QDate(2020, 3, 11));
  EXPECT_EQ(w.标签_法人->text(), "企业法人营业执照");
  EXPECT_EQ(w.标签_经营许可->text(), "医疗器械经营许可证");

  // The first window is still open here, so the mode has to belong to each window and not to
  // shared state.
  PartnerWindow m(PartnerMode::Manufacturer);
  EXPECT_EQ(m.windowTitle(), "生产厂家管理");
  EXPECT_EQ(tree_items(m), QStringList({"所有厂商"}));
  EXPECT_EQ(m.标签_法人->text(), "营业执照");
  EXPECT_EQ(m.标签_税务->text(), "生产许可证");
  EXPECT_EQ(m.标签_经营许可->text(), "经营许可证");
}

TEST_F(PartnerWindowTest, AddASupplierThenDisableIt) {
  supplier("甲公司");
  // Connected before the window exists, so a signal sent while opening would be counted too; the
  // count of 1 after the addition shows there was none.
  QSignalSpy changed(&catalogue_events(), &CatalogueEvents::suppliers_changed);
  PartnerWindow w(PartnerMode::Supplier);
  EXPECT_EQ(w.编辑框_名称->text(), "甲公司");  // the first partner is shown
  EXPECT_EQ(w.编辑框_拼音->text(), "X");       // the stored code, not one made from the name

  // Changing the name makes a new code from the pinyin initials: kang da shi ji gives KDSJ.
  // Loading a record must still end with its stored code, as the X above shows.
  w.编辑框_名称->setText("康达试剂");
  EXPECT_EQ(w.编辑框_拼音->text(), "KDSJ");
  w.编辑框_联系人员->setText("王工");
  w.超级按钮_添加记录->click();
  EXPECT_EQ(desktop->last_message(), "供应商资料添加成功！");
  EXPECT_EQ(desktop->messages.back().title, "禾檀软件友情提示");
  EXPECT_EQ(changed.count(), 1);
  const auto row = db().query("SELECT 供应商ID, 拼音代码, 联系人, 停用 FROM 供应商 WHERE 名称 = '康达试剂'");
  ASSERT_EQ(row.size(), 1);
  EXPECT_EQ(row.text(0, "拼音代码"), "KDSJ");
  EXPECT_EQ(row.text(0, "联系人"), "王工");
  EXPECT_EQ(row.text(0, "停用"), "使用中");
  EXPECT_EQ(tree_items(w), QStringList({"所有供应商", "甲公司", "康达试剂"}));
  // Adding rebuilds the tree and makes the first partner current again, not the new one, so the
  // test has to select 康达试剂 before changing it.
  EXPECT_EQ(w.编辑框_名称->text(), "甲公司");

  w.树型框1->set_current_item(2);
  EXPECT_EQ(w.编辑框_联系人员->text(), "王工");
  // Choosing the state changes only the widget; the row follows when the modify button is clicked.
  w.组合框_使用状态->set_current_index(1);
  w.超级按钮_修改记录->click();
  EXPECT_EQ(desktop->last_message(), "供应商信息资料修改成功");
  EXPECT_EQ(desktop->messages.back().title, "成功");
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(db().scalar("SELECT 停用 FROM 供应商 WHERE 名称 = '康达试剂'").toString(), "已停用");
  supplier("乙公司");  // in use, added later: still above the disabled group
  // The row was inserted behind the window's back, so the tree shows it only after being refilled.
  w.fill_partner_tree();
  EXPECT_EQ(tree_items(w), QStringList({"所有供应商", "甲公司", "乙公司", "康达试剂(已停用)"}));
  // Newest entry first, and scalar takes the first row. A change is logged with the plain name,
  // without the suffix shown in the tree.
  EXPECT_EQ(db().scalar("SELECT 操作事项 FROM 用户操作信息 WHERE 操作类别 = '供应商编辑' ORDER BY ID DESC").toString(),
            "修改了供应商[康达试剂]");
}

TEST_F(PartnerWindowTest, AddRefusesAnEmptyNameAndADuplicate) {
  supplier("甲");
  PartnerWindow w(PartnerMode::Manufacturer);
  w.编辑框_名称->clear();
  w.超级按钮_添加记录->click();
  EXPECT_EQ(desktop->last_message(), "请输入名称内容后再进行添加操作！");
  EXPECT_EQ(desktop->messages.back().title, "禾檀软件友情提示:");
  // Inserted after the window filled its tree, so the refusal that follows must come from the
  // table and not from the entries on screen.
  db().exec("INSERT INTO 厂商 (名称) VALUES ('甲')");
  // Surrounding blanks do not make a different name, the same rule that insert_partner keeps.
  w.编辑框_名称->setText(" 甲 ");
  w.超级按钮_添加记录->click();
  EXPECT_EQ(desktop->last_message(), "列表中已有 【 甲 】厂商记录，请检查后再执行添加操作！");
  EXPECT_EQ(desktop->messages.back().flags, platform::kIconWarning);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 厂商").toInt(), 1);
}

TEST_F(PartnerWindowTest, AnExpiryDateIsSetAndClearedToNoDate) {
  const qint64 id = supplier("甲");
  PartnerWindow w(PartnerMode::Supplier);
  // A partner without expiry dates shows none.
  EXPECT_FALSE(w.日期框1->has_date());
  EXPECT_FALSE(w.日期框4->has_date());
  w.日期框1->set_date(QDate(2020, 5, 1));
  w.超级按钮_修改记录->click();
  EXPECT_EQ(db().scalar("SELECT 组织效期 FROM 供应商 WHERE 供应商ID = ?", {id}).toString(), "2020-05-01 00:00:00");
  EXPECT_EQ(w.日期框1->date(), QDate(2020, 5, 1));  // shown again after the rebuild

  w.按钮_清除效期1->click();
  EXPECT_FALSE(w.日期框1->has_date());
  // Clearing touches the box alone. The modify click writes NULL, and the reload after it must
  // show no date again instead of a default one.
  w.超级按钮_修改记录->click();
  EXPECT_TRUE(db().query("SELECT 组织效期 FROM 供应商").value(0, 0).isNull());
  EXPECT_FALSE(w.日期框1->has_date());
}

TEST_F(PartnerWindowTest, ALicencePictureIsAttachedPreviewedAndCleared) {
  const qint64 id = supplier("康达");
  const QString path = picture_file("licence.png");
  PartnerWindow w(PartnerMode::Supplier);
  EXPECT_FALSE(w.图片框_机构代码->has_picture());

  // The next file dialog takes this path as the user's choice.
  desktop->file_answers.push_back(path);
  w.按钮_导入照片组织->click();
  EXPECT_TRUE(w.图片框_机构代码->has_picture());
  EXPECT_EQ(w.partner_picture_paths()[0], path);

  QString caption;
  bool previewed_picture = false;
  // Runs while the preview is open. The values are copied out because the dialog is not at hand
  // after the click, and the cast by reference throws if some other dialog comes up.
  desktop->modal_handlers.push_back([&](QDialog& d) {
    auto& preview = dynamic_cast<CertificatePreviewWindow&>(d);
    caption = preview.标签_主标题->text();
    previewed_picture = preview.图片框1->has_picture();
  });
  QTest::mouseClick(w.图片框_机构代码, Qt::LeftButton);
  // The title joins the partner's name with the kind of document, so it depends on the record
  // shown and on the box clicked.
  EXPECT_EQ(caption, "〖康达〗组织机构代码图片资料");
  EXPECT_TRUE(previewed_picture);

  w.超级按钮_修改记录->click();
  EXPECT_EQ(db().scalar("SELECT 组织机构 FROM 供应商 WHERE 供应商ID = ?", {id}).toString(), path);
  EXPECT_TRUE(w.图片框_机构代码->has_picture());  // read from the file again on load

  // A cancelled dialog leaves the picture and its path.
  w.按钮_导入照片组织->click();
  EXPECT_EQ(w.partner_picture_paths()[0], path);

  w.按钮_清除照片机构->click();
  EXPECT_FALSE(w.图片框_机构代码->has_picture());
  EXPECT_TRUE(w.partner_picture_paths()[0].isEmpty());
  // An empty box answers the click with a message and opens no preview, so no handler is queued.
  QTest::mouseClick(w.图片框_机构代码, Qt::LeftButton);
  EXPECT_EQ(desktop->last_message(), "没有可预览的图片信息，请导入照片后再预览！");
  EXPECT_EQ(desktop->messages.back().flags, platform::kIconError);
  EXPECT_EQ(desktop->messages.back().title, "禾檀软件友情提示：");
  w.超级按钮_修改记录->click();
  // toString also gives an empty text for NULL, so this shows that no path is left, not which of
  // the two is stored.
  EXPECT_EQ(db().scalar("SELECT 组织机构 FROM 供应商 WHERE 供应商ID = ?", {id}).toString(), "");
}

TEST_F(PartnerWindowTest, PreviewTitlesFollowTheManufacturerMode) {
  const QString path = picture_file("production.png");
  // One file serves both columns, because only the titles are compared here.
  db().exec("INSERT INTO 厂商 (名称, 生产许可证, 经营许可证) VALUES ('罗氏', ?, ?)", {path, path});
  PartnerWindow w(PartnerMode::Manufacturer);
  QStringList captions;
  auto remember = [&captions](QDialog& d) {
    captions << dynamic_cast<CertificatePreviewWindow&>(d).标签_主标题->text();
  };
  // One handler for each of the two clicks.
  desktop->modal_handlers = {remember, remember};
  // In manufacturer mode the box named after the tax certificate holds the production licence, so
  // the title must follow the mode and not the widget's name.
  QTest::mouseClick(w.图片框_税务登记证, Qt::LeftButton);
  QTest::mouseClick(w.图片框_经营许可证, Qt::LeftButton);
  EXPECT_EQ(captions, QStringList({"〖罗氏〗生产许可证图片资料", "〖罗氏〗经营许可证图片资料"}));
}

// The path is held apart from the picture. Were it dropped when the file cannot be read, for
// example while a drive is away, changing any other field would erase it from the row.
TEST_F(PartnerWindowTest, AMissingPictureFileShowsNothingAndItsPathIsKept) {
  const QString gone = run_dir() + "/moved-away.png";
  const qint64 id = supplier("甲", kPartnerInUse, gone);
  PartnerWindow w(PartnerMode::Supplier);
  EXPECT_FALSE(w.图片框_机构代码->has_picture());
  EXPECT_EQ(w.partner_picture_paths()[0], gone);
  EXPECT_TRUE(desktop->messages.empty());
  w.超级按钮_修改记录->click();
  EXPECT_EQ(db().scalar("SELECT 组织机构 FROM 供应商 WHERE 供应商ID = ?", {id}).toString(), gone);
}

TEST_F(PartnerWindowTest, DeletingASupplierThatAReceiptNamesIsRefused) {
  const qint64 used = supplier("甲");
  supplier("乙", kPartnerDisabled);
  db().exec("INSERT INTO 试剂变动 (变动标志, 供应商ID) VALUES ('1', ?)", {used});
  QSignalSpy changed(&catalogue_events(), &CatalogueEvents::suppliers_changed);
  PartnerWindow w(PartnerMode::Supplier);
  // No answer is queued, and the question then counts as confirmed: the second message is the
  // refusal that comes after it.
  w.超级按钮_删除记录->click();
  ASSERT_EQ(desktop->messages.size(), 2u);
  EXPECT_EQ(desktop->messages[0].text, "你直的要删除〖甲〗商家信息吗？");
  EXPECT_EQ(desktop->messages[0].title, "删除提示");
  EXPECT_EQ(desktop->messages[0].flags, 0x31);
  EXPECT_EQ(desktop->messages[1].text, "〖甲〗的供应商信息已被使用,不能对期进行删除操作！");
  EXPECT_EQ(desktop->messages[1].title, "禾檀软件友情提示：");
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 供应商").toInt(), 2);

  w.树型框1->set_current_item(find_item(w, "乙(已停用)"));
  // One answer only: the first click is cancelled, and the second finds the queue empty and goes
  // through.
  desktop->message_answers = {platform::kAnswerCancel};
  w.超级按钮_删除记录->click();
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 供应商").toInt(), 2);
  w.超级按钮_删除记录->click();
  EXPECT_EQ(desktop->last_message(), "〖乙(已停用)〗删除成功！");
  EXPECT_EQ(desktop->messages.back().title, "禾檀友情提示");
  EXPECT_EQ(tree_items(w), QStringList({"所有供应商", "甲"}));
  // The refused and the cancelled deletion send no signal; only the completed one does.
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(PartnerWindowTest, WithTheRootCurrentModifyAndDeleteAreRefused) {
  supplier("甲");
  db().exec("INSERT INTO 厂商 (名称) VALUES ('罗氏')");
  PartnerWindow s(PartnerMode::Supplier);
  // Opening makes the first partner current, so the root has to be selected explicitly.
  s.树型框1->set_current_item(0);
  s.超级按钮_修改记录->click();
  s.超级按钮_删除记录->click();
  PartnerWindow m(PartnerMode::Manufacturer);
  m.树型框1->set_current_item(0);
  m.超级按钮_删除记录->click();
  // Exactly one message per click: the refusal comes before the delete question would be asked.
  ASSERT_EQ(desktop->messages.size(), 3u);
  EXPECT_EQ(desktop->messages[0].text, "请选择你要修改的供应商信息！");
  EXPECT_EQ(desktop->messages[1].text, "请选择你要删除的供应商信息！");
  EXPECT_EQ(desktop->messages[2].text, "请选择你要删除的厂商信息！");
  // The pattern covers the log categories of both modes, 供应商编辑 and 厂商编辑.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 用户操作信息 WHERE 操作类别 LIKE '%编辑'").toInt(), 0);
}

TEST_F(PartnerWindowTest, AManufacturerChangeTellsTheEditorAndDeletingTheLastEmptiesTheFields) {
  db().exec("INSERT INTO 厂商 (名称, 组织机构) VALUES ('罗氏', '/p/a.png')");
  QSignalSpy makers(&catalogue_events(), &CatalogueEvents::manufacturers_changed);
  // Spying on both signals shows that a change in one mode does not make listeners of the other
  // reload.
  QSignalSpy suppliers(&catalogue_events(), &CatalogueEvents::suppliers_changed);
  PartnerWindow w(PartnerMode::Manufacturer);
  w.超级按钮_删除记录->click();
  EXPECT_EQ(desktop->last_message(), "〖罗氏〗删除成功！");
  EXPECT_EQ(makers.count(), 1);
  EXPECT_EQ(suppliers.count(), 0);
  EXPECT_EQ(tree_items(w), QStringList({"所有厂商"}));
  EXPECT_TRUE(w.编辑框_名称->text().isEmpty());
  // The stored path must go with the deleted partner, or the next one added would be saved with
  // it.
  EXPECT_TRUE(w.partner_picture_paths()[0].isEmpty());
}

TEST_F(PartnerWindowTest, DeletingTheLastPartnerLeavesNoDatesForTheNextOne) {
  // Four different dates, all unlike the default, so a box left unchanged by the deletion would be
  // noticed.
  db().exec("INSERT INTO 供应商 (名称, 停用, 组织效期, 法人效期, 税务效期, 经许效期) VALUES "
            "('甲公司', '使用中', '2018-01-01', '2018-02-01', '2018-03-01', '2018-04-01')");
  PartnerWindow w(PartnerMode::Supplier);
  ASSERT_EQ(w.日期框4->date(), QDate(2018, 4, 1));
  w.超级按钮_删除记录->click();
  ASSERT_EQ(desktop->last_message(), "〖甲公司〗删除成功！");
  // With no partner left the boxes return to the default. If they kept the 2018 dates, the
  // addition below would store them for the new supplier.
  for (platform::DateBox* box : {w.日期框1, w.日期框2, w.日期框3, w.日期框4})
    EXPECT_EQ(box->date(), QDate(2020, 3, 11));

  w.编辑框_名称->setText("乙公司");
  w.超级按钮_添加记录->click();
  ASSERT_EQ(desktop->last_message(), "供应商资料添加成功！");
  const auto row = db().query("SELECT 组织效期, 法人效期, 税务效期, 经许效期 FROM 供应商");
  ASSERT_EQ(row.size(), 1);
  // Dates the user did not touch are stored as shown; comparing the start leaves the time part
  // out.
  for (int c = 0; c < 4; ++c) EXPECT_TRUE(row.text(0, c).startsWith("2020-03-11")) << row.text(0, c).toStdString();
}

TEST_F(PartnerWindowTest, OpeningChecksTheModesRight) {
  // The third character is 0 and the other 32 are 1, so suppliers may be opened and manufacturers
  // may not.
  core::session().current_permission_text = "1101" + QString(29, '1');  // no manufacturers
  desktop->modal_handlers.push_back([](QDialog& d) {
    EXPECT_EQ(dynamic_cast<PartnerWindow&>(d).mode(), PartnerMode::Supplier);
  });
  EXPECT_TRUE(open_partner_window(nullptr, PartnerMode::Supplier));
  // The handler has been used up, which shows that the window really opened; the refused call
  // below needs none.
  EXPECT_TRUE(desktop->modal_handlers.empty());
  EXPECT_FALSE(open_partner_window(nullptr, PartnerMode::Manufacturer));
  EXPECT_EQ(desktop->last_message(), "用户〖管理员〗目前没有使用本功能的权限，如果要使用本功能请与管理员联系！");
}

}  // namespace
