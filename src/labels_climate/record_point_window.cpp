/*
 * Adds temperature record points through a small modal dialog, and renames them through a text
 * prompt. The dialog connects to the database and fills its department and person lists as it is
 * built, and it is run only if the connection succeeded. Adding and renaming share the same name
 * check, leave the write to the data functions, and translate the returned PointStatus into a
 * message. Reads of the lists report to the write gate that guards the save button.
 */
#include "labels_climate/record_point_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "catalogue/lookup_data.h"
#include "core/connection.h"
#include "core/entry_limits.h"
#include "core/message_titles.h"
#include "core/read_failures.h"
#include "core/session.h"
#include "core/write_failures.h"
#include "labels_climate/climate_data.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/desktop.h"

namespace labels_climate {
namespace {

// Shared by the dialog's own check for an empty name and by the rename.
const QString kNameMissing = QStringLiteral("请填写记录点的名称，为便于识别建议格式：工作部门-XXX！");

// False when the values could not be read.
bool fill(platform::ComboBox& box, const platform::Database& db, int category) {
  // Cleared first because the lists can be filled again while the window is open.
  box.combo_clear();
  bool read = false;
  for (const catalogue::LookupValue& v : catalogue::lookup_values(db, category, &read)) box.add_item(v.text, v.id);
  // Leaves nothing chosen, so that add_record_point can tell by the index whether the user picked
  // an entry.
  box.set_current_index(-1);
  return read;
}

// Holds the reason when the name is refused and is empty when it is acceptable. Adding and
// renaming both ask here, so the two follow one rule.
std::optional<QString> refused_point_name(const QString& name) {
  return core::refused_name(QStringLiteral("记录点名称"), {QStringLiteral("记录点名称"), QStringLiteral("名称"), name});
}

}  // namespace

RecordPointWindow::RecordPointWindow(RecordPointOpener opener, QWidget* parent)
    : platform::BandedDialog(parent), opener_(opener) {
  setObjectName(QStringLiteral("RecordPointWindow"));
  setFixedSize(393, 130);
  set_title(QStringLiteral("记录点编辑"));
  QWidget* body = 外形框_界面;
  platform::make_label(body, QString(), QStringLiteral("工作部门"), {8, 10, 56, 24});
  组合框_工作部门 = platform::named(new platform::ComboBox(body), QStringLiteral("组合框_工作部门"), {64, 10, 120, 24});
  platform::make_label(body, QString(), QStringLiteral("记录点名称"), {192, 10, 66, 24});
  编辑框1 = platform::make_line_edit(body, QStringLiteral("编辑框1"), {258, 10, 126, 24});
  // Uses the same pair of names as refused_point_name; keep the two in step, so that typing and
  // saving are held to the same field.
  core::limit_entry(编辑框1, QStringLiteral("记录点名称"), QStringLiteral("名称"));
  platform::make_label(body, QString(), QStringLiteral("责 任 人 "), {8, 46, 56, 24});
  组合框_责任人 = platform::named(new platform::ComboBox(body), QStringLiteral("组合框_责任人"), {64, 46, 120, 24});
  按钮_保存新增 = platform::make_button(body, QStringLiteral("按钮_保存新增"), QStringLiteral("保存新增"), {214, 44, 80, 28});
  按钮2 = platform::make_button(body, QStringLiteral("按钮2"), QStringLiteral("退出窗口"), {302, 44, 80, 28});
  connect(按钮_保存新增, &QPushButton::clicked, this, [this] { add_record_point(); });
  connect(按钮2, &QPushButton::clicked, this, &QDialog::close);
  write_gate_.guard({按钮_保存新增});
  // Comes last: it fills both combo boxes and reports to the write gate, so these must be set up
  // already.
  record_point_window_created();
}

void RecordPointWindow::record_point_window_created() {
  connected_ = core::open_database_connection(外部数据库1, this);
  // The constructor cannot return a failure, so it stays in connected_, which
  // open_record_point_window asks before running the window.
  if (!connected_) return;
  fill_record_point_choices();
}

void RecordPointWindow::fill_record_point_choices() {
  const bool departments_read = fill(*组合框_工作部门, 外部数据库1, catalogue::kDepartments);
  // Each read has its own variable, so the persons are still listed when the departments fail;
  // joining the two calls with && would skip the second.
  const bool persons_read = fill(*组合框_责任人, 外部数据库1, catalogue::kPersons);
  // One entry of the gate stands for both lists, so a later successful refill replaces an earlier
  // failure under the same key.
  if (!write_gate_.read(QStringLiteral("choices"), departments_read && persons_read))
    core::report_read_failure(外部数据库1, this);
  if (opener_ == RecordPointOpener::Department) {
    // By the department's key: a name prefix would pick "生化二组" for "生化".
    组合框_工作部门->setEnabled(false);
    const int department = core::session().current_department_id;
    // When the user's department is not in the list, the box stays without a choice, and
    // add_record_point stops at its first check.
    for (int i = 0; i < 组合框_工作部门->count(); ++i)
      if (组合框_工作部门->item_value(i) == department) 组合框_工作部门->set_current_index(i);
  }
}

// Checks department, name and person in that order and stops at the first one missing, so only one
// message appears at a time. Nothing here clears the entries after a success, and the window stays
// open for another point.
void RecordPointWindow::add_record_point() {
  auto tell = [this](const QString& text, int icon) { platform::desktop().message(text, icon, core::kTipTitle, this); };
  if (组合框_工作部门->current_index() < 0)
    return tell(QStringLiteral("请选择记录点所在工作部门！"), platform::kIconInformation);
  const QString name = 编辑框1->text();
  if (name.isEmpty()) return tell(kNameMissing, platform::kIconInformation);
  if (const auto refusal = refused_point_name(name)) return tell(*refusal, platform::kIconWarning);
  if (组合框_责任人->current_index() < 0)
    return tell(QStringLiteral("请选择记录点责任人！"), platform::kIconInformation);
  // The qualified name is needed because the method of the same name hides the data function. The
  // keys are passed along with the texts the user saw.
  const PointAdded added = labels_climate::add_record_point(
      外部数据库1, 组合框_工作部门->current_value(), name, 组合框_责任人->current_value(),
      组合框_工作部门->currentText(), 组合框_责任人->currentText());
  if (added.status == PointStatus::Deleted) {
    // Deleted at another workstation since the lists were read: they are read again without it.
    tell(added.refusal, platform::kIconError);
    // Refilling drops both choices, apart from the department preset for a department's own
    // window; the typed name remains.
    fill_record_point_choices();
    return;
  }
  if (added.status == PointStatus::Duplicate)
    return tell(QStringLiteral("[") + 组合框_工作部门->currentText() + QStringLiteral("]中已存在名称为[ ") + name +
                    QStringLiteral(" ]的记录点，请使用其它名称！"),
                platform::kIconError);
  // Shared by the two failure branches: a refusal shows it as it is, while a failed write passes
  // it to say_write_failure together with the database.
  const QString failed = QStringLiteral("记录点[") + name + QStringLiteral("]添加失败！");
  if (added.status == PointStatus::Done)
    tell(QStringLiteral("记录点[") + name + QStringLiteral("]添加成功！"), platform::kIconInformation);
  else if (added.status != PointStatus::WriteFailed)  // refused before the write began
    tell(failed, platform::kIconWarning);
  else
    core::say_write_failure(外部数据库1, failed, platform::kIconWarning, core::kTipTitle, this, kClimatePageName);
}

void open_record_point_window(RecordPointOpener opener, QWidget* owner) {
  // The dialog is centred on the stack of this call and lives until the modal run ends. Its parent
  // is the owner's top-level window, or none without an owner.
  RecordPointWindow window(opener, owner ? owner->window() : nullptr);
  if (window.connected()) platform::desktop().run_modal(window);
}

// Returns true only when the new name was stored. Cancelling returns false silently; the other
// failures show a message first.
bool rename_record_point(platform::Database& db, int point_id, int department_id, const QString& initial,
                         QWidget* parent) {
  const std::optional<QString> typed = platform::desktop().input_text(
      QStringLiteral("请输入你想修改温度记录点名称"), QStringLiteral("温度记录点名称修改"), initial, false, parent);
  // No value means the prompt was cancelled, which differs from an empty text: that one goes on to
  // the checks.
  if (!typed) return false;
  const QString name = *typed;
  if (const auto refusal = refused_point_name(name)) {
    platform::desktop().message(*refusal, platform::kIconWarning, core::kTipTitle, parent);
    return false;
  }
  // These four arguments select the data function that returns a PointStatus, not this function,
  // which also takes a parent widget.
  switch (labels_climate::rename_record_point(db, point_id, department_id, name)) {
    case PointStatus::Done:
      platform::desktop().message(QStringLiteral("记录点名称修改成功！"), platform::kIconInformation,
                                  core::kTipTitleShort, parent);
      return true;
    case PointStatus::Empty:
      // A point without a name could not be told apart in the lists.
      platform::desktop().message(kNameMissing, platform::kIconInformation, core::kTipTitle, parent);
      return false;
    case PointStatus::Duplicate:
      platform::desktop().message(QStringLiteral("模块名称为[ ") + name + QStringLiteral(" ]记录点名称已存在，不能重复添加！"),
                                  platform::kIconError, core::kTipTitle, parent);
      return false;
    case PointStatus::WriteFailed:
      core::say_write_failure(db, QStringLiteral("记录点名称修改失败！"), platform::kIconError, core::kTipTitleShort,
                              parent, kClimatePageName);
      return false;
    default:  // refused before the write began, or the point is gone
      platform::desktop().message(QStringLiteral("记录点名称修改失败！"), platform::kIconError, core::kTipTitleShort,
                                  parent);
      return false;
  }
}

}  // namespace labels_climate
