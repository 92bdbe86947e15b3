// The catalogue's boxes take what their columns hold, and its names no hidden marks.
#include <QApplication>
#include <QClipboard>

#include "catalogue/catalogue_values.h"
#include "catalogue/lookup_field_window.h"
#include "catalogue/partner_window.h"
#include "reagent_editor_test_support.h"
#include "schema/tables.h"

using namespace catalogue;
using namespace reagent_tests;

namespace {

// Compares the windows' length limits with the schema's column widths instead of repeating
// numbers, so a widened column shows up here until its box follows.
class CatalogueEntryLimitsTest : public ReagentEditorFixture {
 protected:
  // Returns the declared width of a column. A wrong table or column name is recorded as a failure
  // and yields -1, so the caller carries on without touching a null pointer.
  static int width(const char* table, const char* column) {
    const schema::Column* c = schema::find_column(QString::fromUtf8(table), QString::fromUtf8(column));
    EXPECT_NE(c, nullptr) << table << "." << column;
    return c ? c->width : -1;
  }
  // Finds the line edit behind a control name. For a combo box it is the inner editor, which is
  // null when the combo is not editable; an unknown name also gives null, so callers check before
  // use.
  static QLineEdit* box(QWidget& window, const char* name) {
    QWidget* found = window.findChild<QWidget*>(QString::fromUtf8(name));
    if (auto* combo = qobject_cast<QComboBox*>(found)) return combo->lineEdit();
    return qobject_cast<QLineEdit*>(found);
  }
  // The constructor gets no arguments here: category and opener travel through the shared
  // catalogue_values(), which must therefore be filled first. Resetting it drops whatever an
  // earlier window left behind.
  std::unique_ptr<LookupFieldWindow> lookup_window(int category) {
    catalogue_values() = CatalogueValues{};
    catalogue_values().lookup_category = category;
    catalogue_values().lookup_opener = kLookupOpenerMain;
    return std::make_unique<LookupFieldWindow>();
  }
  int suppliers() { return db().scalar("SELECT COUNT(*) FROM 供应商").toInt(); }
};

TEST_F(CatalogueEntryLimitsTest, EveryBoxTakesWhatItsColumnHolds) {
  struct Box {
    const char* name;
    const char* table;
    const char* column;
  };
  // The table is left blank because the same boxes are checked twice, against 供应商 and against 厂商,
  // as the loop below switches the window's mode.
  const Box partner_boxes[] = {{"编辑框_名称", "", "名称"},         {"编辑框_拼音", "", "拼音代码"},
                               {"编辑框_通讯地址", "", "地址"},     {"编辑框_联系电话", "", "电话"},
                               {"编辑框_传真", "", "传真"},         {"编辑框_联系人员", "", "联系人"},
                               {"编辑框_邮编", "", "邮政编码"},     {"编辑框_电子邮件", "", "电子邮件"},
                               {"编辑框_主页", "", "主页"},         {"编辑框_全称", "", "全称"}};
  for (const auto& [mode, table] : {std::pair{PartnerMode::Supplier, "供应商"}, {PartnerMode::Manufacturer, "厂商"}}) {
    PartnerWindow w(mode);
    for (const Box& b : partner_boxes) {
      SCOPED_TRACE(std::string(table) + " " + b.name);
      ASSERT_NE(box(w, b.name), nullptr);
      EXPECT_EQ(box(w, b.name)->maxLength(), width(table, b.column));
    }
  }
  // The maker box is measured against 厂商.名称, not against a column of 试剂信息表, because the text in it
  // is a manufacturer's name.
  const Box editor_boxes[] = {{"编辑框_试剂名称", "试剂信息表", "试剂名称"}, {"编辑框_拼音代码", "试剂信息表", "拼音代码"},
                              {"编辑框_试题规格", "试剂信息表", "规格"},     {"编辑框_批准文号", "试剂信息表", "批准文号"},
                              {"编辑框_注册证号", "试剂信息表", "注册证号"}, {"编辑框_招标编码", "试剂信息表", "招标编码"},
                              {"组合框_试剂单位", "试剂信息表", "单位"},     {"组合框_试剂组别", "试剂信息表", "组别"},
                              {"组合框_生产厂家", "厂商", "名称"}};
  auto editor = open_editor();
  for (const Box& b : editor_boxes) {
    SCOPED_TRACE(b.name);
    ASSERT_NE(box(*editor, b.name), nullptr);
    EXPECT_EQ(box(*editor, b.name)->maxLength(), width(b.table, b.column));
  }
  // A lookup value is copied into the columns that name it: it takes what the narrowest holds.
  const std::pair<int, int> lookup_boxes[] = {{kDepartments, width("用户名称及权限", "工作部门")},
                                              {kPersons, width("记录数据表", "记录人")},
                                              {kReagentGroups, width("试剂基础设置", "内容")},
                                              {kUnits, width("试剂基础设置", "内容")},
                                              {kStoragePlaces, width("试剂基础设置", "内容")}};
  // The width function and the real box are checked separately; a box that ignored
  // lookup_text_width() would fail on the second line alone. The temporary window lives until the
  // end of that statement.
  for (const auto& [category, expected] : lookup_boxes) {
    SCOPED_TRACE(category);
    EXPECT_EQ(lookup_text_width(category), expected);
    EXPECT_EQ(lookup_window(category)->编辑框_信息操作框->maxLength(), expected);
  }
}

TEST_F(CatalogueEntryLimitsTest, APastedSupplierNameIsCutAndANameWithHiddenMarksIsRefused) {
  PartnerWindow w(PartnerMode::Supplier);
  // 5000 characters go through the clipboard as a user's paste would, and the box must keep just
  // as many as 供应商.名称 holds.
  QApplication::clipboard()->setText(QString(5000, QChar(u'商')));
  w.编辑框_名称->paste();
  ASSERT_EQ(w.编辑框_名称->text(), QString(width("供应商", "名称"), QChar(u'商')));
  w.超级按钮_添加记录->click();
  EXPECT_EQ(desktop->last_message(), "供应商资料添加成功！");
  // Stored text equals box text, so nothing further was cut between window and table.
  EXPECT_EQ(db().scalar("SELECT 名称 FROM 供应商").toString(), w.编辑框_名称->text());

  // One name hides a right-to-left override (U+202E), the other a tab. Adding and modifying must
  // both refuse them with the same message.
  for (const QString& name : {QString("甲") + QChar(0x202E) + "公司乙", QString("甲\t公司")}) {
    w.编辑框_名称->setText(name);
    w.超级按钮_添加记录->click();
    EXPECT_EQ(desktop->last_message(), "〖商家简称〗中有看不见的控制字符或文字方向符，请删除后再保存！");
    EXPECT_EQ(desktop->messages.back().flags, platform::kIconWarning);
    w.超级按钮_修改记录->click();
    EXPECT_EQ(desktop->last_message(), "〖商家简称〗中有看不见的控制字符或文字方向符，请删除后再保存！");
  }
  // The one row is the pasted name from above; none of the four refused clicks added another.
  EXPECT_EQ(suppliers(), 1);

  auto editor = open_editor();
  // The first click switches the editor to adding and relabels the button 保存新增; the second click,
  // below, is the one that saves.
  editor->超级按钮_添加记录->click();
  ASSERT_EQ(editor->超级按钮_添加记录->text(), "保存新增");
  editor->编辑框_试剂名称->setText(QString("乙肝") + QChar(0x202E) + "试剂");
  // The remaining boxes get ordinary values, so the refusal can be put down to the mark in the
  // name.
  editor->编辑框_试题规格->setText("100T");
  editor->编辑框_库存下限->setText("1");
  editor->编辑框_库存上限->setText("10");
  choose(editor->组合框_试剂单位, "盒");
  choose(editor->组合框_生产厂家, "罗氏");
  editor->超级按钮_添加记录->click();
  EXPECT_EQ(desktop->last_message(), "〖试剂名称〗中有看不见的控制字符或文字方向符，请删除后再保存！");
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 试剂信息表").toInt(), 0);

  auto persons = lookup_window(kPersons);
  // U+200F is a right-to-left mark, invisible in the box. The lookup window words its refusal
  // differently from the other two, ending in the add operation instead of saving.
  persons->编辑框_信息操作框->setText(QString("张") + QChar(0x200F) + "三");
  persons->按钮_添加记录->click();
  EXPECT_EQ(desktop->last_message(), "〖人员〗中有看不见的控制字符或文字方向符，请删除后再执行添加操作！");
  EXPECT_TRUE(lookup_values(db(), kPersons).empty());
}

}  // namespace
