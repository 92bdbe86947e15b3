/*
 * Runs the modal editor for the values of the lookup categories. Opening checks the right, notes
 * the wanted tree position in catalogue_values() and builds the window, which connects to the
 * database and fills the tree. Selecting a category lists its values in the grid, and the current
 * grid row puts its text into the box; the buttons hand row and text to the lookup_data functions
 * and read the list again. An addition, rename or deletion also emits lookup_values_changed to
 * open pages. listed_category_ remembers whose rows are shown, as selecting the tree's root leaves
 * them standing.
 */
#include "catalogue/lookup_field_window.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "catalogue/catalogue_events.h"
#include "catalogue/catalogue_values.h"
#include "catalogue/dialog_helpers.h"
#include "catalogue/lookup_data.h"
#include "catalogue/window_checks.h"
#include "core/connection.h"
#include "core/installation.h"
#include "core/permissions.h"
#include "core/read_failures.h"
#include "core/write_failures.h"
#include "platform/texts.h"
#include "platform/busy_cursor.h"
#include "platform/combo.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/tree.h"

namespace catalogue {

// Replaces the items but keeps the user's choice, found again by its text and not by its position,
// which may have shifted. Without with_keys each item carries 0 as its number.
void refill_lookup_combo(platform::ComboBox& combo, const std::vector<LookupValue>& values, bool with_keys) {
  const QString shown = combo.currentText();
  combo.combo_clear();
  for (const LookupValue& v : values) combo.add_item(v.text, with_keys ? v.id : 0);
  // Stays -1, that is nothing selected, when the combo showed no text or its text is no longer
  // among the values.
  int index = -1;
  for (int i = 0; i < combo.count(); ++i)
    if (!shown.isEmpty() && combo.item_text(i).compare(shown, Qt::CaseInsensitive) == 0) {
      index = i;
      break;
    }
  combo.set_current_index(index);
  // An editable combo may hold text that is in no list, so it is put back after the refill; a
  // fixed list is left without a selection.
  if (index < 0 && combo.isEditable()) combo.setEditText(shown);
}

bool open_lookup_field_window(QWidget* opener, int category, const QString& lookup_opener) {
  if (!core::check_right(core::rights::kLookupFields, opener)) return false;
  // Both values are set before the window is built, because its constructor already selects the
  // category. kKeepLookupCategory leaves the position of the last opening in force.
  if (category != kKeepLookupCategory) catalogue_values().lookup_category = category;
  catalogue_values().lookup_opener = lookup_opener;
  return show_lookup_field_window(opener);
}

bool show_lookup_field_window(QWidget* opener) {
  LookupFieldWindow window(opener);
  // The constructor has already tried to connect; without a connection the window is dropped
  // unshown and the caller gets false.
  if (!window.connected()) return false;
  platform::desktop().run_modal(window);
  return true;
}

LookupFieldWindow::LookupFieldWindow(QWidget* opener)
    : platform::BandedDialog(opener ? opener->window() : nullptr) {
  resize(433, 376);
  build_controls();
  // Needs the buttons to exist, hence after build_controls. 按钮_退出编辑 is left out, so the window can
  // be left whatever the gate holds back.
  write_gate_.guard({按钮_添加记录, 按钮_修改记录, 按钮_删除记录, 按钮_上移, 按钮_下移});
  lookup_field_window_created();
}

void LookupFieldWindow::build_controls() {
  set_title(QStringLiteral("基础信息设置"));
  setWindowTitle(QStringLiteral("试剂基础字段设置"));
  QWidget* body = 外形框_界面;

  树型框_资料设置 = new platform::Tree(body);
  树型框_资料设置->setObjectName(QStringLiteral("树型框_资料设置"));
  树型框_资料设置->setGeometry(4, 6, 144, 319);

  标签_编辑提示信息 = new QLabel(body);
  标签_编辑提示信息->setObjectName(QStringLiteral("标签_编辑提示信息"));
  标签_编辑提示信息->setGeometry(152, 6, 278, 18);

  高级表格1 = new platform::Grid(body);
  高级表格1->setObjectName(QStringLiteral("高级表格1"));
  高级表格1->setGeometry(152, 26, 278, 193);

  标签_信息操作框 = new QLabel(QStringLiteral("信息操作框"), body);
  标签_信息操作框->setObjectName(QStringLiteral("标签_信息操作框"));
  标签_信息操作框->setGeometry(152, 228, 66, 22);
  编辑框_信息操作框 = new QLineEdit(body);
  编辑框_信息操作框->setObjectName(QStringLiteral("编辑框_信息操作框"));
  编辑框_信息操作框->setGeometry(220, 228, 208, 22);

  按钮_添加记录 = make_button(body, QStringLiteral("按钮_添加记录"), QStringLiteral("添加记录"), {160, 262, 64, 24});
  按钮_修改记录 = make_button(body, QStringLiteral("按钮_修改记录"), QStringLiteral("修改记录"), {258, 262, 64, 24});
  按钮_上移 = make_button(body, QStringLiteral("按钮_上移"), QStringLiteral("上移表项"), {356, 262, 64, 24});
  按钮_删除记录 = make_button(body, QStringLiteral("按钮_删除记录"), QStringLiteral("删除记录"), {160, 296, 64, 24});
  按钮_退出编辑 = make_button(body, QStringLiteral("按钮_退出编辑"), QStringLiteral("退出编辑"), {258, 296, 64, 24});
  按钮_下移 = make_button(body, QStringLiteral("按钮_下移"), QStringLiteral("下移表项"), {356, 296, 64, 24});

  // Connected before the tree is filled, so that the selection made at the end of fill_tree
  // already lists the values.
  connect(树型框_资料设置, &platform::Tree::current_item_changed, this, [this] { select_lookup_field(); });
  connect(高级表格1, &platform::Grid::current_cell_changed, this, [this] { show_lookup_value_text(); });
  connect(按钮_添加记录, &QPushButton::clicked, this, [this] { add_lookup_value(); });
  connect(按钮_修改记录, &QPushButton::clicked, this, [this] { modify_lookup_value(); });
  connect(按钮_删除记录, &QPushButton::clicked, this, [this] { delete_lookup_value(); });
  connect(按钮_上移, &QPushButton::clicked, this, [this] { move_lookup_value_up(); });
  connect(按钮_下移, &QPushButton::clicked, this, [this] { move_lookup_value_down(); });
  connect(按钮_退出编辑, &QPushButton::clicked, this, &QDialog::close);
}

void LookupFieldWindow::lookup_field_window_created() {
  // On failure the tree stays empty and connected() tells show_lookup_field_window not to run the
  // window.
  connected_ = core::open_database_connection(外部数据库1, this);
  if (!connected_) return;
  fill_tree();
  if (core::help_reminders_on()) attach_tips();
}

void LookupFieldWindow::fill_tree() {
  platform::Tree& tree = *树型框_资料设置;
  tree.remove_all();
  const int root = tree.append_item(-1, QStringLiteral("试剂基础信息设置"));
  bool read = false;
  // The category's key travels as the item's number, from which selected_category reads it back.
  for (const LookupCategory& c : lookup_categories(外部数据库1, &read)) tree.append_item(root, c.name, -1, -1, c.id);
  tree.open_item(root);
  if (!write_gate_.read(QStringLiteral("categories"), read)) core::report_read_failure(外部数据库1, this);
  // Counts tree items, not category keys: the root is appended first and the categories follow in
  // key order, so 2 stands for the second category. A position beyond the tree, for example after
  // a failed read, selects nothing.
  const int position = catalogue_values().lookup_category;
  if (position >= 0 && position < tree.count_items()) tree.set_current_item(position);
}

void LookupFieldWindow::attach_tips() {
  树型框_资料设置->setToolTip(QStringLiteral("选择左侧的字段，右侧列出该字段的全部内容。"));
  编辑框_信息操作框->setToolTip(QStringLiteral("在这里填写要添加的新内容或修改后的内容。"));
  按钮_添加记录->setToolTip(QStringLiteral("先在信息操作框中填写内容，再单击本按钮添加。"));
  按钮_修改记录->setToolTip(QStringLiteral("先在列表中选择一行，在信息操作框中改好内容，再单击本按钮。"));
  按钮_删除记录->setToolTip(QStringLiteral("先在列表中选择一行，再单击本按钮删除；已被使用的内容不能删除。"));
  按钮_上移->setToolTip(QStringLiteral("把常用的项目向上移动。"));
  按钮_下移->setToolTip(QStringLiteral("把不常用的项目向下移动。"));
  按钮_退出编辑->setToolTip(QStringLiteral("退出本窗口。"));
}

// Returns the category's key, or 0 for no selection and for the root, whose depth is below 2.
int LookupFieldWindow::selected_category() const {
  const int index = 树型框_资料设置->current_item();
  if (index < 0 || 树型框_资料设置->item_depth(index) < 2) return 0;
  return 树型框_资料设置->item_number(index);
}

void LookupFieldWindow::select_lookup_field() {
  const int index = 树型框_资料设置->current_item();
  // The root leaves the list and the field name as they were.
  if (index < 0 || 树型框_资料设置->item_depth(index) < 2) return;
  // Set before listing, which uses the name as the column heading and as the hint in the box.
  lookup_field_name_ = 树型框_资料设置->item_caption(index);
  标签_编辑提示信息->setText(QStringLiteral("当前编辑字段： ") + lookup_field_name_);
  list_lookup_values();
}

void LookupFieldWindow::list_lookup_values() {
  // With the root selected the rows shown are still those of the category listed last.
  const int category = selected_category() != 0 ? selected_category() : listed_category_;
  // Nothing has been listed so far and no category is selected, so there is nothing to show.
  if (category == 0) return;
  listed_category_ = category;
  platform::Grid& grid = *高级表格1;
  bool read = false;
  {
    platform::GridBatch batch(grid);
    grid.set_column_count(4);
    // Cuts the grid down to its heading row, which drops the rows of the previous category. Values
    // therefore begin at row 1, and the handlers take any row below 1 as no choice.
    grid.set_row_count(1);
    const QStringList headings = {QStringLiteral("序号"), lookup_field_name_, QStringLiteral("ID"),
                                  QStringLiteral("顺序号")};
    // The last two columns get width 0: they carry the key and the stored order unseen, and the
    // handlers read the key back from column 2.
    const int widths[] = {60, 150, 0, 0};
    for (int c = 0; c < 4; ++c) {
      grid.put_cell(0, c, headings[c]);
      grid.set_column_width(c, widths[c]);
    }
    QList<QStringList> rows;
    // The first column counts the rows and is not the stored 序号: values with the orders 3, 8 and
    // 20 show as 1, 2 and 3.
    int position = 0;
    for (const LookupValue& v : lookup_values(外部数据库1, category, &read))
      rows.append({QString::number(++position), v.text, QString::number(v.id), QString::number(v.order)});
    if (!rows.isEmpty()) grid.append_rows(rows);
    grid.range_alignment(0, 0, grid.row_count() - 1, 3, 2);
    // No value row is current. The box names the field as a hint only: a heading written into it
    // would become part of what the keeper types next.
    grid.clear_current_cell();
    编辑框_信息操作框->clear();
    // The limit differs between categories, so it is set anew with each listing; Qt accepts no
    // typing beyond it.
    编辑框_信息操作框->setMaxLength(lookup_text_width(category));
    编辑框_信息操作框->setPlaceholderText(grid.cell_text(0, 1));
  }
  // Said, and the list is not added to or reordered while it is not the stored one.
  if (!write_gate_.read(QStringLiteral("values"), read)) core::report_read_failure(外部数据库1, this);
}

// Lets a rename start from the text as listed.
void LookupFieldWindow::show_lookup_value_text() {
  编辑框_信息操作框->setText(高级表格1->cell_text(高级表格1->current_row(), 1));
}

void LookupFieldWindow::add_lookup_value() {
  // Takes the category from the tree, so with the root selected it is 0 and goes to the validation
  // as such. Modifying, deleting and moving act on a listed row and use listed_category_ instead.
  const int category = selected_category();
  const QString text = 编辑框_信息操作框->text();
  if (const auto refusal = validate_lookup_add(category, text)) {
    message(refusal->text, refusal->icon, refusal->title, this);
    return;
  }
  if (refuse_hidden_marks(text, QStringLiteral("添加"))) return;
  const LookupAdded added = insert_lookup_value(外部数据库1, category, lookup_field_name_, text);
  if (added.status == LookupStatus::Done) {
    message(QStringLiteral("〖") + lookup_field_name_ + QStringLiteral("〗添加成功！"), platform::kOk,
            platform::kDefaultMessageTitle, this);
    编辑框_信息操作框->clear();
    list_lookup_values();
    emit catalogue_events().lookup_values_changed(category);
  } else if (!report_refused_text(added.status, category, text, QStringLiteral("添加"))) {
    say_write_failure(QStringLiteral("〖") + lookup_field_name_ + QStringLiteral("〗添加失败！"), platform::kOk,
                      platform::kDefaultMessageTitle);
  }
}

void LookupFieldWindow::modify_lookup_value() {
  const int row = 高级表格1->current_row();
  const QString failed = QStringLiteral("〖") + lookup_field_name_ + QStringLiteral("〗修改失败！");
  const QString text = 编辑框_信息操作框->text();
  // The validation gets the row as well as the text, since a rename needs both a chosen value and
  // its new wording.
  if (const auto refusal = validate_lookup_modify(listed_category_, row, text, lookup_field_name_)) {
    message(refusal->text, refusal->icon, refusal->title, this);
    return;
  }
  if (refuse_hidden_marks(text, QStringLiteral("修改"))) return;
  // Taken from the grid now, as listing again replaces the rows.
  const int id = 高级表格1->cell_text(row, 2).toInt();
  // A rename rewrites every row that holds the old text.
  const LookupStatus status = [&] {
    // Lives only as long as the update, so the busy cursor is not held while a message box waits
    // for the user.
    platform::BusyCursor busy;
    return update_lookup_value(外部数据库1, listed_category_, lookup_field_name_, id, text);
  }();
  if (status == LookupStatus::Done) {
    message(QStringLiteral("〖") + lookup_field_name_ + QStringLiteral("〗修改成功！"), platform::kIconInformation,
            kSuccessTitle, this);
    list_lookup_values();
    emit catalogue_events().lookup_values_changed(listed_category_);
  } else if (!report_refused_text(status, listed_category_, text, QStringLiteral("修改"))) {
    say_write_failure(failed, platform::kIconInformation, kFailureTitle);
  }
}

void LookupFieldWindow::say_write_failure(const QString& failed, int icon, const QString& title) {
  core::say_write_failure(外部数据库1, failed, icon, title, this, QStringLiteral("基础字段设置"));
  // Copied for the callback, because another category may be listed by the time it runs. The
  // callback then refreshes the list shown at that moment but still names the category of the
  // failed write to open pages.
  const int category = listed_category_;
  read_again_->after_lost_answer(外部数据库1, [this, category] {
    list_lookup_values();
    emit catalogue_events().lookup_values_changed(category);
  });
}

// Returns true when it has told the user and the caller must stop. It stands before the write, so
// such characters do not get into a stored value through this window.
bool LookupFieldWindow::refuse_hidden_marks(const QString& text, const QString& operation) {
  if (!platform::has_hidden_marks(text)) return false;
  // Both arguments go into one arg call, which replaces them in a single pass; a percent sign in
  // the field name is then not mistaken for a place marker.
  message(QStringLiteral("〖%1〗中有看不见的控制字符或文字方向符，请删除后再执行%2操作！").arg(lookup_field_name_, operation),
          platform::kIconWarning, kTipTitle, this);
  return true;
}

// Says the refusals that concern the text or a failed check and returns true for them. For the
// others, such as NotFound or WriteFailed, it shows nothing and returns false, leaving the message
// to the caller.
bool LookupFieldWindow::report_refused_text(LookupStatus status, int category, const QString& text,
                                            const QString& operation) {
  switch (status) {
    case LookupStatus::Empty:
      message(QStringLiteral("请在信息操作框中填写相关内容！"), platform::kIconWarning, kTipTitle, this);
      return true;
    case LookupStatus::Duplicate:
      message(QStringLiteral("列表中已有 【") + text + QStringLiteral("】记录，请检查后再执行") + operation +
                  QStringLiteral("操作！"),
              platform::kIconWarning, kTipTitle, this);
      return true;
    case LookupStatus::QueryFailed:
      message(kQueryFailed, platform::kIconWarning, kTipTitle, this);
      return true;
    case LookupStatus::TooLong:
      message(QStringLiteral("〖%1〗最多%2个字，请缩短后再执行%3操作！")
                  .arg(lookup_field_name_)
                  .arg(lookup_text_width(category))
                  .arg(operation),
              platform::kIconWarning, kTipTitle, this);
      return true;
    default:
      return false;
  }
}

void LookupFieldWindow::delete_lookup_value() {
  const int row = 高级表格1->current_row();
  // Row 0 is the heading, so a value is chosen only from row 1 on.
  if (listed_category_ == 0 || row < 1) {
    message(QStringLiteral("请选择你要删除的") + lookup_field_name_ + QStringLiteral("!"), platform::kIconInformation,
            kTipTitle, this);
    return;
  }
  const QString value = 高级表格1->cell_text(row, 1);
  const int id = 高级表格1->cell_text(row, 2).toInt();
  const QString failed = QStringLiteral("〖") + lookup_field_name_ + QStringLiteral("〗删除失败！");
  // Shared by the check before the question and by the deletion itself, as both can refuse for the
  // same reasons. NotFound and WriteFailed end in the default branch.
  auto refuse = [&](LookupStatus status) {
    switch (status) {
      case LookupStatus::LastValue:
        message(QStringLiteral("每个字段必须有一个记录存在，不能删除！"), platform::kIconInformation, kTipTitle, this);
        break;
      case LookupStatus::InUse:
        message(lookup_category_word(listed_category_) + QStringLiteral("[") + value +
                    QStringLiteral("]已被使用,不能删除!"),
                platform::kIconInformation, kTipTitleAscii, this);
        break;
      case LookupStatus::QueryFailed:
        message(kQueryFailed, platform::kIconWarning, kTipTitle, this);
        break;
      default: say_write_failure(failed, platform::kIconInformation, kFriendlyTitle); break;
    }
  };
  // Asked before the confirmation, so that the user is not made to confirm a deletion that would
  // be refused anyway.
  const LookupStatus check = check_lookup_deletion(外部数据库1, listed_category_, id);
  if (check != LookupStatus::Done) {
    refuse(check);
    return;
  }
  if (message(QStringLiteral("您真的要删除〖") + lookup_field_name_ + QStringLiteral("〗--〖") + value +
                  QStringLiteral("〗记录吗？"),
              platform::kIconWarning | platform::kOkCancel, kTipTitleShort, this) != platform::kAnswerOk)
    return;
  // Checks once more in its own transaction, because the value may have come into use while the
  // question stood open.
  const LookupStatus removed = remove_lookup_value(外部数据库1, listed_category_, lookup_field_name_, id);
  if (removed != LookupStatus::Done) {
    refuse(removed);
    return;
  }
  message(QStringLiteral("〖") + lookup_field_name_ + QStringLiteral("〗删除成功！"), platform::kIconInformation,
          kFriendlyTitle, this);
  emit catalogue_events().lookup_values_changed(listed_category_);
  list_lookup_values();
}

void LookupFieldWindow::move_lookup_value_up() { move_lookup_value(true); }

void LookupFieldWindow::move_lookup_value_down() { move_lookup_value(false); }

// Moves the current value by one row, exchanging its stored order with that of the row above or
// below. Both keys come from the grid.
void LookupFieldWindow::move_lookup_value(bool upwards) {
  platform::Grid& grid = *高级表格1;
  const int row = grid.current_row();
  if (listed_category_ == 0 || row < 1) {
    message(QStringLiteral("请选择要移动的项目!"), platform::kIconInformation,
            upwards ? kTipTitleShort : kTipTitle, this);
    return;
  }
  if (upwards && row == 1) {
    message(QStringLiteral("〖") + grid.cell_text(1, 1) + QStringLiteral("〗为第一条记录,不能进行上移操作!"),
            platform::kIconInformation, kTipTitle, this);
    return;
  }
  // The heading takes one row, so with five values row_count() is 6 and the last value stands in
  // row 5.
  const int last = grid.row_count() - 1;
  if (!upwards && row == last) {
    message(QStringLiteral("〖") + grid.cell_text(last, 1) + QStringLiteral("〗为最后一条记录,不能进行下移操作!"),
            platform::kIconInformation, kTipTitle, this);
    return;
  }
  // The two tests above keep this between 1 and last, so it always names a value row and not the
  // heading.
  const int other = upwards ? row - 1 : row + 1;
  if (exchange_lookup_orders(外部数据库1, listed_category_, lookup_field_name_, grid.cell_text(row, 2).toInt(),
                             grid.cell_text(other, 2).toInt(), upwards) != LookupStatus::Done)
    say_write_failure({}, 0, {});
  // The list is read again, so that it shows the stored order whether or not the exchange
  // went through; the moved value stays current.
  const int moved_id = grid.cell_text(row, 2).toInt();
  list_lookup_values();
  // Looks for the key, not the former row number, because the value has changed its row when the
  // exchange went through and kept it when it did not.
  for (int r = 1; r < grid.row_count(); ++r)
    if (grid.cell_text(r, 2).toInt() == moved_id) {
      // Making the row current lets the user press the same button repeatedly to carry one value
      // several places.
      grid.select_cell(r, 0);
      break;
    }
}

}  // namespace catalogue
