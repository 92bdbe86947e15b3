/*
 * Runs the dialog in which users, their levels, departments and rights are listed, added, changed
 * and deleted. The constructor builds the controls, hands the three writing buttons to the write
 * gate and only then opens the connection and fills the departments and the list. Moving to a row
 * loads that user into the fields, and a save collects the same fields into one UserFields for the
 * data functions. The rights travel as a text with one character per position, so box n, its table
 * entry and character n must stay in step. The outcome of a read goes to the gate, and a write's
 * status decides which message follows.
 */
#include "admin/users_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "catalogue/lookup_data.h"
#include "core/connection.h"
#include "core/installation.h"
#include "core/login_data.h"
#include "core/message_titles.h"
#include "core/permissions.h"
#include "core/read_failures.h"
#include "core/write_failures.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "schema/vocabulary.h"

namespace admin {

namespace {

int message(const QString& text, int flags, const QString& title, QWidget* parent) {
  return platform::desktop().message(text, flags, title, parent);
}

// The 33 boxes by position: object name and caption.
struct RightBox {
  const char* name;
  const char* caption;
};
// Entry n - 1 describes position n, and the same position is read from a user's permission text.
// 用户管理 is the 20th entry, so its tick comes from the character at index 19. Reordering the entries
// would put captions on other rights than the stored texts mean.
constexpr RightBox kRightBoxes[kPermissionCount] = {
    {"选择框_基础字段设置", "基础字段设置"}, {"选择框_供应商设置", "供应商设置"},
    {"选择框_厂商设置", "厂商设置"},         {"选择框_试剂信息编辑", "试剂信息编辑"},
    {"选择框_试剂入库", "试剂入库"},         {"选择框_试剂出库", "试剂出库"},
    {"选择框_批量出库", "批量出库"},         {"选择框_试剂报损", "试剂报损"},
    {"选择框_试剂采购", "普通采购订单"},     {"选择框_撤消入库", "撤消修改入库"},
    {"选择框_撤消出库", "撤消修改出库"},     {"选择框_撤消报损", "撤消修改报损"},
    {"选择框_入库查询", "入库查询"},         {"选择框_出库查询", "出库查询"},
    {"选择框_报损查询", "报损查询"},         {"选择框_库存查询", "库存查询"},
    {"选择框_数据备份", "数据备份"},         {"选择框_数据恢复", "数据恢复"},
    {"选择框_总账查询", "总账查询"},         {"选择框_用户管理", "用户管理"},
    {"选择框_效期设置", "效期设置"},         {"选择框_一键恢复", "一键恢复"},
    {"选择框_打印入库单", "打印及导出入库单"}, {"选择框_打印出库单", "打印及导出出库单"},
    {"选择框_打印报损单", "打印及导出报损单"}, {"选择框_打印查询报表", "打印及导出查询报表"},
    {"选择框_打印总账报表", "打印及导出总账报表"}, {"选择框_打印采购定单", "打印及导出采购定单"},
    {"选择框_从订单试剂入库", "订单转入库"}, {"选择框_关联模块试剂", "关联模块试剂"},
    {"选择框_按体检人数采购", "按体检人数采购"}, {"选择框_订单转换", "订单转换"},
    {"选择框_打印条形码", "打印条形码"},
};

// The five frames: caption, place, the positions they hold (in drawing order) and columns.
struct RightFrame {
  const char* caption;
  QRect place;
  std::vector<int> positions;
  int columns;
};
// The positions 1 to 33 each stand in exactly one frame. build_controls fills boxes_ from these
// lists alone, and the loops over boxes_ use the pointers unchecked, so a position left out here
// would leave a null pointer behind.
const std::vector<RightFrame>& right_frames() {
  static const std::vector<RightFrame> frames = {
      {"基础设置", {6, 250, 104, 186}, {1, 2, 3, 4}, 1},
      {"业务操作", {114, 250, 224, 186}, {5, 6, 7, 8, 9, 10, 11, 12, 29, 30, 31, 32}, 2},
      {"报表查询", {342, 250, 88, 186}, {13, 14, 15, 16, 19}, 1},
      {"数据和用户", {434, 250, 88, 186}, {17, 18, 20, 21, 22}, 1},
      {"单据打印", {526, 250, 136, 186}, {23, 24, 25, 26, 27, 28, 33}, 1},
  };
  return frames;
}

// Must match the place of the key in the rows that list_users builds; current_user_id reads it
// from there.
constexpr int kIdColumn = 4;

// A write refused because the acting user's own right or row has gone since he logged in: says
// so and returns true.
bool refused_for_acting_user(UserStatus status, QWidget* parent) {
  if (status == UserStatus::NoRight)
    core::refuse_right(core::rights::kUserManagement, parent);
  else if (status == UserStatus::AccountGone)
    core::refuse_gone_account(parent);
  else
    return false;
  return true;
}

}  // namespace

bool open_user_window(QWidget* owner) {
  if (!core::check_right(core::rights::kUserManagement, owner)) return false;
  // The constructor already opens the connection and reads the lists, so connected() can be asked
  // before the window is shown. It lives on the stack and ends with this call.
  UserWindow window(owner ? owner->window() : nullptr);
  if (!window.connected()) return false;
  platform::desktop().run_modal(window);
  return true;
}

UserWindow::UserWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("用户及权限管理"));
  // Wider than the 630 drawn at first, so that the six printing rights read whole.
  setFixedSize(668, 469);
  // The controls must exist before the gate takes their pointers, and the gate must know the
  // buttons before user_window_created reports its reads to it.
  build_controls();
  write_gate_.guard({超级按钮_新增用户, 超级按钮_修改信息, 超级按钮_删除用户});
  user_window_created();
}

void UserWindow::build_controls() {
  标签_主标题 = platform::make_label(this, QStringLiteral("标签_主标题"), QStringLiteral("用户及权限管理"), {0, 0, 630, 34});
  标签_主标题->setAlignment(Qt::AlignCenter);
  标签_主标题->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));

  高级表格_用户列表 = new platform::Grid(this);
  高级表格_用户列表->setObjectName(QStringLiteral("高级表格_用户列表"));
  高级表格_用户列表->setGeometry(6, 38, 300, 206);

  auto field_label = [this](const QString& text, int y) { platform::make_label(this, QString(), text, {316, y, 76, 22}); };
  field_label(QStringLiteral("用户名称："), 40);
  编辑框_用户名称 = platform::make_line_edit(this, QStringLiteral("编辑框_用户名称"), {394, 40, 150, 22});
  编辑框_用户名称->setMaxLength(user_name_width());
  field_label(QStringLiteral("登陆密码："), 68);
  编辑框_用户密码 = platform::make_line_edit(this, QStringLiteral("编辑框_用户密码"), {394, 68, 150, 22});
  编辑框_用户密码->setEchoMode(QLineEdit::Password);
  field_label(QStringLiteral("权限类别："), 96);
  组合框_权限类别 = platform::named(new platform::ComboBox(this), QStringLiteral("组合框_权限类别"), {394, 96, 150, 24});
  // The super user has to stay the first entry: permission_level_chosen goes back to index 0 when
  // it refuses a lower level for the administrator.
  组合框_权限类别->add_item(schema::kLevelSuperUser);
  组合框_权限类别->add_item(schema::kLevelDepartmentLeader);
  组合框_权限类别->set_current_index(0);
  field_label(QStringLiteral("工作部门："), 126);
  组合框_工作部门 = platform::named(new platform::ComboBox(this), QStringLiteral("组合框_工作部门"), {394, 126, 150, 24});
  选择框_权限 = platform::named(new QCheckBox(QStringLiteral("全选权限"), this), QStringLiteral("选择框_权限"),
                                {394, 156, 150, 22});

  超级按钮_新增用户 = platform::make_button(this, QStringLiteral("超级按钮_新增用户"), kAddCaption, {316, 186, 148, 26});
  超级按钮_删除用户 = platform::make_button(this, QStringLiteral("超级按钮_删除用户"), QStringLiteral("删除用户资料"),
                                            {470, 186, 148, 26});
  超级按钮_修改信息 = platform::make_button(this, QStringLiteral("超级按钮_修改信息"), QStringLiteral("修改用户及权限"),
                                            {316, 216, 148, 26});
  超级按钮_退出窗口 = platform::make_button(this, QStringLiteral("超级按钮_退出窗口"), QStringLiteral("退出当前窗口"),
                                            {470, 216, 148, 26});

  for (const RightFrame& f : right_frames()) {
    auto* frame = new QGroupBox(QString::fromUtf8(f.caption), this);
    frame->setGeometry(f.place);
    // The boxes fill a frame row by row. Position 29 has index 8 in its two-column frame: column
    // 0, row 4, column width (224 - 8) / 2 = 108, so it sits at x 6, y 20 + 4 * 23 = 112; position
    // 30 follows at x 114 on the same row. A frame 186 high has room for seven rows, the last one
    // ending at 180.
    const int column_width = (f.place.width() - 8) / f.columns;
    for (std::size_t i = 0; i < f.positions.size(); ++i) {
      const int n = f.positions[i];
      const int column = int(i) % f.columns;
      const int row = int(i) / f.columns;
      auto* box = new QCheckBox(QString::fromUtf8(kRightBoxes[n - 1].caption), frame);
      box->setObjectName(QString::fromUtf8(kRightBoxes[n - 1].name));
      box->setProperty("tag", QString::number(n));
      box->setGeometry(6 + column * column_width, 20 + row * 23, column_width, 22);
      boxes_[n - 1] = box;
    }
  }
  platform::make_label(this, QString(),
                       QStringLiteral("友情提示:只有权限类别为[超级用户]时才能设置权限,部门组长无需设置权限."),
                       {6, 442, 656, 22});

  // Connected before the first fill, so a cell change made while the list is being filled already
  // loads its user.
  connect(高级表格_用户列表, &platform::Grid::current_cell_changed, this, [this] { user_row_changed(); });
  // clicked and activated come only from the user's own action. The setChecked and index changes
  // in load_user therefore neither tick all boxes nor clear the rights just loaded.
  connect(选择框_权限, &QCheckBox::clicked, this, [this] { select_all_permissions(); });
  connect(组合框_权限类别, qOverload<int>(&QComboBox::activated), this, [this] { permission_level_chosen(); });
  connect(超级按钮_新增用户, &QPushButton::clicked, this, [this] { add_user(); });
  connect(超级按钮_修改信息, &QPushButton::clicked, this, [this] { modify_user(); });
  connect(超级按钮_删除用户, &QPushButton::clicked, this, [this] { delete_user(); });
  connect(超级按钮_退出窗口, &QPushButton::clicked, this, &QDialog::close);
}

QCheckBox* UserWindow::permission_box(int n) const {
  // A position outside 1 to 33 gives a null pointer, so callers with a computed n must check the
  // result.
  return n >= 1 && n <= kPermissionCount ? boxes_[n - 1] : nullptr;
}

void UserWindow::user_window_created() {
  connected_ = core::open_database_connection(外部数据库1, this);
  if (!connected_) return;
  const core::ReadFailures::Hold hold(read_failures_);
  // The departments come first, because loading a user picks his department by its text from this
  // combo; with the list read first there would be nothing to pick from.
  fill_department_combo();
  list_users();
  if (core::help_reminders_on()) attach_user_tips();
}

void UserWindow::attach_user_tips() {
  编辑框_用户名称->setToolTip(QStringLiteral("在此输入的用户名称将显示在登陆窗口的用户列表中"));
  编辑框_用户密码->setToolTip(QStringLiteral("用户登陆软件时使用的密码；修改用户时留空则保持原密码"));
  超级按钮_新增用户->setToolTip(QStringLiteral("保存用户名称、密码及所选的权限"));
  超级按钮_修改信息->setToolTip(QStringLiteral("保存修改；管理员拥有全部权限，其权限不能修改"));
  超级按钮_删除用户->setToolTip(QStringLiteral("管理员及已被软件使用的用户不能删除"));
  超级按钮_退出窗口->setToolTip(QStringLiteral("退出当前窗口"));
  选择框_权限->setToolTip(QStringLiteral("选中：选择下面全部权限；取消：清除全部权限"));
}

void UserWindow::fill_department_combo() {
  组合框_工作部门->combo_clear();
  bool read = false;
  // The id goes in as the item's value, which fields_from_window takes back as department_id.
  for (const catalogue::LookupValue& v : catalogue::lookup_values(外部数据库1, schema::kDepartments, &read))
    组合框_工作部门->add_item(v.text, v.id);
  // A user saved meanwhile would lose the department.
  if (!write_gate_.read(QStringLiteral("departments"), read)) read_failures_.report();
}

void UserWindow::list_users() {
  platform::Grid& grid = *高级表格_用户列表;
  // Row 0 holds the headers, so users start at row 1 and a row count of 1 means an empty list.
  // Cutting back to it drops the old rows before the new ones are appended.
  grid.set_row_count(1);
  grid.set_column_count(5);
  const QStringList headers = {QStringLiteral("序号"), QStringLiteral("用户名称"), QStringLiteral("权限类别"),
                               QStringLiteral("工作部门"), QStringLiteral("ID")};
  // The last width is 0: the key is out of sight but still readable as cell text.
  const int widths[] = {40, 80, 80, 80, 0};
  for (int c = 0; c < 5; ++c) {
    grid.put_cell(0, c, headers[c]);
    grid.set_column_width(c, widths[c]);
  }
  grid.range_alignment(0, 0, 0, 4, 2);
  QList<QStringList> rows;
  bool read = false;
  // The qualified name is needed, since the plain one would find this member function. The first
  // column is a running number, not the key: with no rows collected yet the first user gets 1.
  for (const UserListRow& u : admin::list_users(外部数据库1, &read))
    rows << QStringList{QString::number(rows.size() + 1), u.name, u.level, u.department, QString::number(u.id)};
  grid.append_rows(rows);
  if (!write_gate_.read(QStringLiteral("users"), read)) read_failures_.report();
  if (grid.row_count() > 1) grid.select_cell(1, 0);
}

int UserWindow::current_user_id() const {
  const int row = 高级表格_用户列表->current_row();
  // Leaves out the header row as well as a negative row; zero then tells callers that there is no
  // user to work on.
  return row >= 1 ? 高级表格_用户列表->cell_text(row, kIdColumn).toInt() : 0;
}

// Goes through the gate rather than calling setEnabled, because the same buttons also wait for the
// reads the gate watches.
void UserWindow::set_editing_buttons(bool enabled) {
  write_gate_.set_enabled(超级按钮_修改信息, enabled);
  write_gate_.set_enabled(超级按钮_删除用户, enabled);
}

void UserWindow::user_row_changed() {
  // Runs before load_user, so that the row read next already has whatever this call stored.
  if (const int id = current_user_id()) store_padded_permission_text(外部数据库1, id);
  load_user();
  // Choosing a row gives up a new user that was being entered: the next click on the button starts
  // an entry again instead of saving the fields of the row just loaded.
  超级按钮_新增用户->setText(kAddCaption);
  set_editing_buttons(true);
}

void UserWindow::load_user() {
  const int id = current_user_id();
  if (id == 0) return;
  bool read = false;
  const std::optional<core::UserRow> row = core::read_user_row(外部数据库1, id, &read);
  // The fields still show the user chosen before: saved now, they would overwrite this one.
  if (!write_gate_.read(QStringLiteral("user"), read)) return read_failures_.report();
  if (!row) return;
  编辑框_用户名称->setText(row->name);
  编辑框_用户密码->clear();  // never shown; empty keeps it
  // A user of no department (the administrator) shows none rather than the last one shown.
  if (row->department_name.isEmpty() || 组合框_工作部门->select_text(row->department_name) < 0)
    组合框_工作部门->set_current_index(-1);
  // A level the list does not offer is shown as stored, not as the user chosen before had it.
  组合框_权限类别->setPlaceholderText(row->level);
  // With no entry selected, fields_from_window falls back to the placeholder, so saving such a
  // user keeps his level as stored.
  if (组合框_权限类别->select_text(row->level) < 0) 组合框_权限类别->set_current_index(-1);
  if (row->permission_text == kLeaderRights) 选择框_权限->setChecked(false);
  if (row->permission_text == QString(30, QLatin1Char('1'))) 选择框_权限->setChecked(true);
  // Beyond the end of the text mid gives an empty string, which counts as not granted: a text of
  // 30 characters leaves boxes 31 to 33 unticked.
  for (int n = 1; n <= kPermissionCount; ++n)
    boxes_[n - 1]->setChecked(row->permission_text.mid(n - 1, 1) == QStringLiteral("1"));
}

void UserWindow::select_all_permissions() {
  const bool on = 选择框_权限->isChecked();
  for (QCheckBox* box : boxes_) box->setChecked(on);
}

void UserWindow::permission_level_chosen() {
  // For the administrator the choice is undone before the boxes are touched, so his ticks survive.
  // While a new user is entered no row is current, the key is 0 and that check does not apply.
  // Going back to super user later does not bring cleared ticks back.
  const bool leader = 组合框_权限类别->currentText() == schema::kLevelDepartmentLeader;
  if (leader && current_user_id() == schema::kAdministratorId) {
    message(QStringLiteral("管理员必须是[超级用户]!"), platform::kIconInformation, core::kTipTitleAscii, this);
    组合框_权限类别->set_current_index(0);
    return;
  }
  if (leader)
    for (QCheckBox* box : boxes_) box->setChecked(false);
}

UserFields UserWindow::fields_from_window() const {
  UserFields f;
  f.name = 编辑框_用户名称->text();
  f.password = 编辑框_用户密码->text();
  // None chosen: the level shown, as stored.
  f.level = 组合框_权限类别->current_index() >= 0 ? 组合框_权限类别->currentText() : 组合框_权限类别->placeholderText();
  f.department = 组合框_工作部门->currentText();
  f.department_id = 组合框_工作部门->current_value();
  std::array<bool, kPermissionCount> ticked{};
  for (int i = 0; i < kPermissionCount; ++i) ticked[i] = boxes_[i]->isChecked();
  // The text depends on the level as well as on the ticks, so the level must be settled first.
  f.permission_text = build_permission_text(f.level, ticked);
  return f;
}

void UserWindow::add_user() {
  // The caption holds the state of a two-step action: the first click empties the name and
  // password and changes it to the save caption, the second click saves. A refusal by validation
  // leaves the caption alone, so the corrected fields can be saved with the next click.
  if (超级按钮_新增用户->text() == kAddCaption) {
    // Clearing the cell can run user_row_changed, which sets the add caption and enables modify
    // and delete. The caption and buttons are therefore set after it.
    高级表格_用户列表->clear_current_cell();
    编辑框_用户密码->clear();
    编辑框_用户名称->clear();
    超级按钮_新增用户->setText(kSaveCaption);
    set_editing_buttons(false);
    编辑框_用户名称->setFocus();
    return;
  }
  const UserFields f = fields_from_window();
  // The last argument tells a new user from a changed one; modify_user passes false, as an empty
  // password there means keeping the stored one.
  if (const auto refusal = validate_user_fields(f.name, f.password, true)) {
    message(refusal->text, refusal->icon, refusal->title, this);
    return;
  }
  const UserAdded added = insert_user(外部数据库1, f);
  if (refused_for_acting_user(added.status, this)) return;
  超级按钮_新增用户->setText(kAddCaption);
  switch (added.status) {
    case UserStatus::Done:
      message(QStringLiteral("用户〖") + f.name + QStringLiteral("〗添加成功，请牢记你的登陆密码！"),
              platform::kIconInformation, core::kTipTitleAscii, this);
      list_users();
      set_editing_buttons(true);
      break;
    case UserStatus::Duplicate:
      message(QStringLiteral("用户列表中已有用户名为〖") + f.name + QStringLiteral("〗的用户！"),
              platform::kIconInformation, core::kTipTitle, this);
      break;
    case UserStatus::Deleted: refuse_deleted_department(added.refusal); break;
    default:
      say_write_failure(added.status, QStringLiteral("用户〖") + f.name + QStringLiteral("〗添加失败!"),
                        platform::kIconError, core::kTipTitleAscii);
      break;
  }
}

void UserWindow::refuse_deleted_department(const QString& refusal) {
  message(refusal, platform::kIconError, core::kTipTitle, this);
  // Deleted at another workstation since the list was read: the list is read again.
  fill_department_combo();
}

void UserWindow::say_write_failure(UserStatus status, const QString& failed, int icon, const QString& title) {
  // A refusal before the write began says only its own text: the database's state is an earlier
  // write's.
  if (status != UserStatus::WriteFailed) {
    message(failed, icon, title, this);
    return;
  }
  core::say_write_failure(外部数据库1, failed, icon, title, this, QStringLiteral("用户管理"));
  read_again_->after_lost_answer(外部数据库1, [this] { list_users(); });
}

void UserWindow::modify_user() {
  const int id = current_user_id();
  if (id == 0) return;
  const UserFields f = fields_from_window();
  if (const auto refusal = validate_user_fields(f.name, f.password, false)) {
    message(refusal->text, refusal->icon, refusal->title, this);
    return;
  }
  const bool administrator = id == schema::kAdministratorId;
  QString refusal;
  const UserStatus status = update_user(外部数据库1, id, f, &refusal);
  // Refusals with their own wording are dealt with first; what is left below is reported as a
  // failed change.
  if (refused_for_acting_user(status, this)) return;
  if (status == UserStatus::Deleted) return refuse_deleted_department(refusal);
  if (status == UserStatus::Duplicate) {
    message(QStringLiteral("用户列表中已有用户名为〖") + f.name + QStringLiteral("〗的用户,请重新填写用户名称！"),
            platform::kIconInformation, core::kTipTitle, this);
    return;
  }
  if (status != UserStatus::Done) {
    say_write_failure(status,
                      administrator ? QStringLiteral("管理员登陆密码修改失败！")
                                    : QStringLiteral("用户〖") + f.name + QStringLiteral("〗的信息修改失败！"),
                      platform::kIconError, core::kTipTitle);
    return;
  }
  message(administrator ? QStringLiteral("你已成功修改管理员的登陆密码！请牢记你的登陆密码！")
                        : QStringLiteral("用户〖") + f.name + QStringLiteral("〗的信息修改成功，请牢记你的登陆密码！"),
          platform::kIconInformation, core::kTipTitle, this);
  // Otherwise a second save of the same user would send the typed password again.
  编辑框_用户密码->clear();
  // Only the changed cells are rewritten. Reading the whole list again would move the selection to
  // the first user.
  platform::Grid& grid = *高级表格_用户列表;
  const int row = grid.current_row();
  grid.put_cell(row, 1, f.name);
  // The administrator's level is shown as super user whatever the combo held.
  grid.put_cell(row, 2, administrator ? schema::kLevelSuperUser : f.level);
  grid.put_cell(row, 3, f.department);
}

void UserWindow::delete_user() {
  const QString name = 编辑框_用户名称->text();
  // Asked before the selection, so that an empty list gets its own message instead of a request to
  // choose a user.
  if (高级表格_用户列表->row_count() <= 1) {
    message(QStringLiteral("目前没有可删除用户信息!"), platform::kIconWarning, core::kTipTitleAscii, this);
    return;
  }
  const int id = current_user_id();
  if (id == 0) {
    message(QStringLiteral("请选择你要删除的用户信息!"), platform::kIconWarning, core::kTipTitleAscii, this);
    return;
  }
  // Serves both the check before the question and the removal after it, since either can return
  // these statuses. The answer to the message is not used, even where it offers a cancel button.
  auto refuse = [&](UserStatus status) {
    switch (status) {
      case UserStatus::InUse:
        message(QStringLiteral("用户〖") + name + QStringLiteral("〗已被使用不能对其进行删除操作？"),
                platform::kIconWarning | platform::kOkCancel, core::kTipTitleAscii, this);
        break;
      case UserStatus::Administrator:
        message(QStringLiteral("不能对管理员用户进行删除操作！"), platform::kIconWarning, core::kTipTitle, this);
        break;
      default:
        core::say_write_failure(外部数据库1, QStringLiteral("〖") + name + QStringLiteral("〗删除失败!"),
                                platform::kIconError, core::kTipTitleAscii, this);
        break;
    }
  };
  // Checked before asking, so nobody confirms a deletion that is already ruled out. The status of
  // remove_user is examined again, because things can change while the question is open.
  const UserStatus check = check_user_deletion(外部数据库1, id);
  if (check != UserStatus::Done) {
    refuse(check);
    return;
  }
  if (message(QStringLiteral("您真的要删除〖") + name + QStringLiteral("〗的用户信息吗？"),
              platform::kIconWarning | platform::kOkCancel, core::kDeleteTitleAscii, this) != platform::kAnswerOk)
    return;
  const UserStatus removed = remove_user(外部数据库1, id, name);
  // Must come before refuse, whose default branch would report a lost right or account as a failed
  // write.
  if (refused_for_acting_user(removed, this)) return;
  if (removed != UserStatus::Done) {
    refuse(removed);
    return;
  }
  message(QStringLiteral("〖") + name + QStringLiteral("〗删除成功!"), platform::kIconInformation, core::kTipTitleAscii,
          this);
  // Reads everything again, which closes the gap in the running numbers and selects the first
  // remaining user.
  list_users();
}

}  // namespace admin
