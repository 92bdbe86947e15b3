/*
 * Shows the operation log as a lazily filled tree beside a paged grid and lets an administrator
 * delete from it. The tree's current item drives the grid: show_usage_log turns it into a filter
 * and hands the model a function that reads each page after the last row held. Deletions check the
 * role, ask, write, and then correct the grid; a category or user goes through a second connection
 * in the background. Column widths live in an ini file, and quiet_widths_ tells the user's
 * resizing from the window's own.
 */
#include "admin/usage_log_window.h"

#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>

#include "core/connection.h"
#include "core/installation.h"
#include "core/message_titles.h"
#include "core/permissions.h"
#include "core/read_failures.h"
#include "core/session.h"
#include "core/write_access.h"
#include "core/write_failures.h"
#include "platform/background_work.h"
#include "platform/busy_cursor.h"
#include "platform/cut_text_tips.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/ini_file.h"
#include "platform/paged_table_model.h"
#include "platform/tree.h"

namespace admin {

namespace {

const QString kRootText = QStringLiteral("软件使用日志");
const QString kWidthsList = QStringLiteral("软件使用日志表");
const QString kWidthKey = QStringLiteral("列宽");
// One width for each of the six columns, in model order. The closing 0 hides the ID column, which
// is still in the model because deleting a row needs its key.
const QString kDefaultWidths = QStringLiteral("20,60,60,100,120,0");
// Positions in the model's header list. The texts of a row leave out column 0, the running number,
// so a column's text lies at its position minus one: the event at 3, the ID at 4.
constexpr int kComputerColumn = 1;
constexpr int kUserColumn = 2;
constexpr int kEventColumn = 4;
constexpr int kIdColumn = 5;

int message(const QString& text, int flags, const QString& title, QWidget* parent) {
  return platform::desktop().message(text, flags, title, parent);
}

}  // namespace

bool open_usage_log_window(QWidget* owner) {
  UsageLogWindow window(owner ? owner->window() : nullptr);
  // The constructor has already tried to connect and load, so a failed connection ends here and
  // the window is never shown.
  if (!window.connected()) return false;
  platform::desktop().run_modal(window);
  return true;
}

// The order matters: tree, grid, model and signal connections come first and the database last,
// because loading sets widths on the grid and selects a tree item, whose handler fills the model.
UsageLogWindow::UsageLogWindow(QWidget* parent) : platform::BandedDialog(parent) {
  set_title(kRootText);
  QWidget* body = 外形框_界面;
  树型框_软件日志 = new platform::Tree(body);
  树型框_软件日志->setObjectName(QStringLiteral("树型框_软件日志"));
  树型框_软件日志->setHeaderHidden(true);

  model_ = new platform::PagedTableModel({QStringLiteral("序号"), QStringLiteral("计算机名"), QStringLiteral("操作用户"),
                                          QStringLiteral("操作时间"), QStringLiteral("操 作 事 项"), QStringLiteral("ID")},
                                         200, this);
  model_->set_column_alignment(kEventColumn, Qt::AlignLeft);
  高级表格_日志信息 = new QTableView(body);
  高级表格_日志信息->setObjectName(QStringLiteral("高级表格_日志信息"));
  高级表格_日志信息->setModel(model_);
  高级表格_日志信息->verticalHeader()->hide();
  高级表格_日志信息->verticalHeader()->setDefaultSectionSize(22);
  高级表格_日志信息->setSelectionBehavior(QAbstractItemView::SelectRows);
  高级表格_日志信息->setSelectionMode(QAbstractItemView::SingleSelection);
  高级表格_日志信息->setEditTriggers(QAbstractItemView::NoEditTriggers);
  高级表格_日志信息->horizontalHeader()->setStretchLastSection(false);

  删除 = new QMenu(QStringLiteral("删除"), this);
  删除->setObjectName(QStringLiteral("删除"));
  QAction* delete_group = 删除->addAction(QStringLiteral("删除所选日志"));
  delete_group->setObjectName(QStringLiteral("删除所选日志"));
  connect(delete_group, &QAction::triggered, this, [this] { delete_usage_log_group(); });

  connect(树型框_软件日志, &platform::Tree::item_about_to_expand, this,
          [this](int index) { expand_usage_log_category(index); });
  connect(树型框_软件日志, &platform::Tree::current_item_changed, this, [this] { show_usage_log(); });
  connect(树型框_软件日志, &platform::Tree::right_clicked, this, [this] { 删除->popup(QCursor::pos()); });
  connect(高级表格_日志信息, &QTableView::doubleClicked, this,
          [this](const QModelIndex& index) { delete_usage_log_row(index.row()); });
  connect(高级表格_日志信息->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int column, int, int width) {
            // Resizing done by load_usage_log_widths or fit_usage_log_columns also arrives here.
            // Without this test it would be recorded as the user's choice and saved.
            if (quiet_widths_ > 0) return;
            kept_widths_.insert(column);
            if (column == kEventColumn) event_least_width_ = width;
            save_usage_log_widths();
          });
  platform::show_cut_texts_as_tips(*高级表格_日志信息);
  // A new list starts at its first row, not where the last one was scrolled; then it widens the
  // columns its first screen needs, as the grids do.
  connect(model_, &QAbstractItemModel::modelReset, 高级表格_日志信息, &QTableView::scrollToTop);
  // Slots run in the order they were connected, so this one must stay after scrollToTop: the
  // widths are then measured on the first screen of the new list.
  connect(model_, &QAbstractItemModel::modelReset, this, &UsageLogWindow::fit_usage_log_columns);
  // Rows that come into view, scrolled to or fetched, widen the columns they need too.
  connect(高级表格_日志信息->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &UsageLogWindow::fit_usage_log_columns);
  connect(model_, &QAbstractItemModel::rowsInserted, this, &UsageLogWindow::fit_usage_log_columns);

  resize(826, 420);
  layout_band();
  usage_log_window_created();
}

void UsageLogWindow::layout_band() {
  platform::BandedDialog::layout_band();
  if (!树型框_软件日志) return;  // the band is laid out before the controls exist
  树型框_软件日志->setGeometry(2, 2, 176, 368);
  高级表格_日志信息->setGeometry(180, 2, 641, 368);
}

void UsageLogWindow::usage_log_window_created() {
  connected_ = core::open_database_connection(外部数据库1, this);
  if (!connected_) return;
  load_usage_log_widths();
  build_usage_log_tree();
}

// Asked anew for each read of categories, users or rows, so the tree and the grid follow the same
// rule.
LogScope UsageLogWindow::scope() const {
  if (core::is_administrator()) return {};
  return {core::session().current_user_name};
}

void UsageLogWindow::build_usage_log_tree() {
  platform::Tree& tree = *树型框_软件日志;
  tree.remove_all();
  const int root = tree.append_item(-1, kRootText);
  bool read = false;
  for (const QString& category : list_log_categories(外部数据库1, scope(), &read))
    tree.append_lazy_item(root, category);
  tree.open_item(root);
  // The root counts as an item, so more than one means at least one category, and item 1 is the
  // first of them. With no category the root is chosen and the grid stays empty. The rows come
  // through the current_item_changed connection, not from a call here.
  if (tree.count_items() > 1)
    tree.set_current_item(1);
  else
    tree.set_current_item(root);
  // Reported last, so that the tree already has its root and a current item when the warning
  // appears.
  if (!read) core::report_read_failure(外部数据库1, this);
}

void UsageLogWindow::expand_usage_log_category(int index) {
  platform::Tree& tree = *树型框_软件日志;
  // The root has depth 1, a category 2 and a user 3; only categories have children to fetch.
  if (tree.item_depth(index) != 2) return;
  // Clearing first means that a category opened again shows the users as they are now, and none
  // twice.
  tree.remove_children(index);
  bool read = false;
  for (const QString& user : list_log_users(外部数据库1, tree.item_caption(index), scope(), &read))
    tree.append_item(index, user);
  if (!read) core::report_read_failure(外部数据库1, this);
}

void UsageLogWindow::show_usage_log() {
  platform::Tree& tree = *树型框_软件日志;
  const int index = tree.current_item();
  const int depth = tree.item_depth(index);
  if (depth != 2 && depth != 3) {
    // The root stands for no rows, so the model gets an empty function and the grid is cleared.
    model_->reset({});
    return;
  }
  LogFilter filter;
  if (depth == 2) {
    filter.category = tree.item_caption(index);
  } else {
    // A user node holds only the name. The same user can stand under several categories, so the
    // category has to come from the parent.
    filter.category = tree.item_caption(tree.item_parent(index));
    filter.by_user = true;
    filter.user = tree.item_caption(index);
  }
  const LogScope within = scope();
  platform::BusyCursor busy;
  // Cleared before the reset because the page function sets it during the reset, when the first
  // page is read; the test after the reset relies on that.
  first_page_unread_ = false;
  // The function outlives this call, since the model fetches later pages with it. Filter and scope
  // are therefore captured by value, and later pages stay with the node that was current here.
  model_->reset([this, filter, within](const QStringList* last, int limit) {
    LogCursor cursor;
    // The positions must match the order in which rows are pushed below: computer 0, user 1, time
    // 2, event 3, key 4. The time alone would not do as a cursor, because rows of the same second
    // may fall on both sides of a page end.
    if (last) cursor = {last->value(2), last->value(4).toLongLong()};
    std::vector<QStringList> rows;
    bool read = false;
    // The stored time is already the "yyyy-MM-dd HH:mm:ss" text the grid shows.
    for (const LogRow& r : read_log_page(外部数据库1, filter, within, last ? &cursor : nullptr, limit, &read))
      rows.push_back({r.computer, r.user, r.time, r.event, QString::number(r.id)});
    // A page that could not be read ends the list early, which is no end of the log. A later page
    // is fetched while the view lays itself out: its warning waits until the view is done.
    if (!read && !last)
      first_page_unread_ = true;
    else if (!read)
      QMetaObject::invokeMethod(
          this, [this] { core::report_read_failure(外部数据库1, this); }, Qt::QueuedConnection);
    return rows;
  });
  if (first_page_unread_) core::report_read_failure(外部数据库1, this);
}

// True means refused, with the user already told, so callers just return.
bool UsageLogWindow::refuse_unless_administrator() {
  if (core::is_administrator()) return false;
  message(QStringLiteral("只有管理员才能删除软件使用日志信息！"), platform::kIconInformation, core::kTipTitle, this);
  return true;
}

void UsageLogWindow::delete_usage_log_group() {
  if (refuse_unless_administrator()) return;
  platform::Tree& tree = *树型框_软件日志;
  const int index = tree.current_item();
  const int depth = tree.item_depth(index);
  if (depth != 2 && depth != 3) return;
  const bool by_user = depth == 3;
  const QString category = by_user ? tree.item_caption(tree.item_parent(index)) : tree.item_caption(index);
  const QString user = by_user ? tree.item_caption(index) : QString();
  // The text is left without its closing bracket, which each message adds: category 软件设置 gives
  // "操作类别为[软件设置", followed by "]的操作信息…".
  const QString what = by_user ? QStringLiteral("操作用户为[") + user : QStringLiteral("操作类别为[") + category;
  if (message(QStringLiteral("你确定将") + what + QStringLiteral("]的操作信息从列表中删除吗？"),
              platform::kIconWarning | platform::kYesNo, core::kTipTitle, this) != platform::kAnswerYes)
    return;
  // Hundreds of thousands of rows may go: the window keeps painting meanwhile.
  platform::WriteResult result;
  const QString failed = what + QStringLiteral("]的操作信息删除失败！");
  // This default stands when the connection cannot be opened, since the work then returns before
  // setting anything and result still reads as a failure.
  core::WriteFailureMessage failure{failed, platform::kIconError};
  bool unknown = false;
  bool gone = false;
  // Copied beforehand so that the background work opens its own connection and does not touch the
  // window's.
  const platform::DatabaseLocation location = 外部数据库1.location();
  platform::run_in_background(this, [&] {
    platform::Database db;
    if (!db.open(location)) return;
    core::write_as_acting_user(db);
    result = by_user ? delete_log_user(db, category, user) : delete_log_category(db, category);
    // The failure details belong to this connection, which is gone when the work ends, so text,
    // unknown and gone are all taken here.
    if (!result) failure = core::write_failure_message(db, failed, platform::kIconError, kRootText);
    unknown = core::outcome_unknown(db);
    gone = db.write_failure() == platform::Database::WriteFailure::UserGone;
  });
  if (!result) {
    // A deleted account gets its own handling in place of the general failure message.
    if (gone) {
      core::refuse_gone_account(this);
      return;
    }
    // The plain failure text goes under the studio title; a more specific text from
    // write_failure_message goes under the tip title.
    message(failure.text, failure.icon, failure.text == failed ? core::kStudioTitle : core::kTipTitle, this);
    // The rows may or may not be gone, so the whole tree is rebuilt once the server answers, as a
    // category or user may have vanished with them.
    if (unknown) read_again_->once_answered(外部数据库1, [this] { build_usage_log_tree(); });
    return;
  }
  message(what + QStringLiteral("]的操作信息删除成功！"), platform::kIconInformation, core::kStudioTitle, this);
  // The rows shown were the ones deleted, so the grid is emptied without another read. The tree is
  // not rebuilt here and keeps its nodes.
  model_->reset({});
}

void UsageLogWindow::delete_usage_log_row(int row) {
  if (refuse_unless_administrator()) return;
  // A double click can carry a row that is not in the model, such as -1 for an invalid index.
  if (row < 0 || row >= model_->rowCount()) return;
  const QStringList texts = model_->row_texts(row);
  const QString event = texts.value(kEventColumn - 1);
  const qint64 id = texts.value(kIdColumn - 1).toLongLong();
  if (message(QStringLiteral("你确定将操作事项为[") + event + QStringLiteral("]的操作信息从列表中删除吗？"),
              platform::kIconWarning | platform::kYesNo, core::kTipTitle, this) != platform::kAnswerYes)
    return;
  if (!delete_log_row(外部数据库1, id, event)) {
    // The row stays listed: it is still in the log.
    core::say_write_failure(外部数据库1,
                            QStringLiteral("操作事项为[") + event + QStringLiteral("]的操作信息删除失败！"),
                            platform::kIconError, core::kStudioTitle, this, kRootText);
    // Only the current node's rows are read again, since a single row was at stake.
    read_again_->after_lost_answer(外部数据库1, [this] { show_usage_log(); });
    return;
  }
  message(QStringLiteral("操作事项为[") + event + QStringLiteral("]的操作信息删除成功！"), platform::kIconInformation,
          core::kStudioTitle, this);
  // Taking out the one row avoids a reset, which would scroll the list back to its top.
  model_->remove_row(row);
}

void UsageLogWindow::load_usage_log_widths() {
  platform::IniFile ini(core::settings_ini_path());
  const QString remembered = ini.read(kWidthsList, kWidthKey);
  QStringList parts = remembered.split(QLatin1Char(','));
  // Remembered widths count only if there is one for each column; with five or seven parts the
  // defaults apply to all six.
  const bool users = !remembered.isEmpty() && parts.size() == model_->columnCount();
  if (!users) parts = kDefaultWidths.split(QLatin1Char(','));
  kept_widths_.clear();
  // Remembered widths are all treated as chosen by the user. With the defaults the set stays
  // empty, and the columns are free to widen to their content.
  for (int c = 0; users && c < parts.size(); ++c) kept_widths_.insert(c);
  ++quiet_widths_;
  QHeaderView* header = 高级表格_日志信息->horizontalHeader();
  for (int c = 0; c < parts.size(); ++c) {
    // Fractions are cut, so "60.7" gives 60; a negative or unreadable part gives 0, which hides
    // the column.
    const int width = std::max(int(parts[c].trimmed().toDouble()), 0);
    header->setSectionHidden(c, width == 0);
    if (width > 0) header->resizeSection(c, width);
    if (c == kEventColumn) event_least_width_ = width;
  }
  --quiet_widths_;
  fit_usage_log_columns();
}

void UsageLogWindow::fit_usage_log_columns() {
  // A counter and not a flag, so that if one quiet stretch runs inside another, the inner one's
  // end does not let resizes through early.
  ++quiet_widths_;
  // The event is what a reader looks for: it takes the room left and is never cut; who did it
  // and where show whole beside it all the same.
  platform::widen_columns_to_content(
      *高级表格_日志信息, kept_widths_,
      {.whole = {kComputerColumn, kUserColumn}, .stretch = kEventColumn, .least = event_least_width_});
  --quiet_widths_;
}

void UsageLogWindow::save_usage_log_widths() {
  QStringList widths;
  QHeaderView* header = 高级表格_日志信息->horizontalHeader();
  // A hidden column is written as 0, which hides it again on loading. The event column is written
  // with its own width: if 120 was stretched to 300, 120 is saved, or the stretched width would
  // become its minimum next time.
  for (int c = 0; c < model_->columnCount(); ++c)
    widths << QString::number(header->isSectionHidden(c) ? 0
                              : c == kEventColumn        ? event_least_width_
                                                         : header->sectionSize(c));
  platform::IniFile ini(core::settings_ini_path());
  ini.write(kWidthsList, kWidthKey, widths.join(QLatin1Char(',')));  // a failed write only loses the widths
}

}  // namespace admin
