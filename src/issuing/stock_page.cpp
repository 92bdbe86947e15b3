#include "issuing/stock_page.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <cmath>

#include "catalogue/catalogue_events.h"
#include "catalogue/lookup_data.h"
#include "core/entry_limits.h"
#include "core/message_titles.h"
#include "core/page_helpers.h"
#include "core/permissions.h"
#include "core/read_failures.h"
#include "core/session.h"
#include "core/write_failures.h"
#include "movements/stock_draw_data.h"
#include "platform/busy_cursor.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/cut_text_tips.h"
#include "platform/database.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/millionths_total.h"
#include "platform/texts.h"
#include "platform/tree.h"

namespace issuing {

namespace col = stock_column;

namespace {

// Typed quantities: whole units or parts of one.
constexpr int kQuantityIntegerDigits = 9;
constexpr int kQuantityDecimals = 4;

}  // namespace

StockPage::StockPage(core::MainFrame& frame, Texts texts, QWidget* parent)
    : QWidget(parent), frame_(frame), texts_(std::move(texts)), read_again_(new core::ReadAgain(this)) {}

QList<QLabel*> StockPage::make_entry_frame(const QString& name, const QStringList& captions) {
  entry_frame_ = platform::named(new QFrame(this), name);
  entry_frame_->setFrameShape(QFrame::StyledPanel);
  QList<QLabel*> labels;
  for (int i = 0; i < captions.size(); ++i)
    labels << platform::make_label(entry_frame_, QString(), captions[i], {4, 4 + 24 * i, 60, 22});
  return labels;
}

void StockPage::make_search_frame(const QString& frame, const QString& strip) {
  search_frame_ = platform::named(new QFrame(this), frame);
  search_strip_ = platform::named(new QFrame(search_frame_), strip);
}

int StockPage::lay_out_top_band(const QSize& page) {
  const int w = std::max(page.width(), kEntryWidth + 200);
  entry_frame_->setGeometry(0, 0, kEntryWidth, kTopBand);
  const int search_width = w - kEntryWidth;
  search_frame_->setGeometry(kEntryWidth, 0, search_width, kTopBand);
  search_strip_->setGeometry(0, 0, search_width, kStripHeight);
  c_.search_grid->setGeometry(0, kStripHeight, search_width, kTopBand - kStripHeight);
  return w;
}

void StockPage::make_slip_rows(QWidget* entry, int y, const SlipRowNames& n) {
  using platform::make_button;
  using platform::make_line_edit;
  using platform::named;
  c_.date = named(new platform::DateBox(entry), n.date, {63, y, 150, 22});
  c_.today = make_button(entry, n.today, QStringLiteral("转今日"), {215, y, 56, 22});
  c_.number = make_line_edit(entry, n.number, {63, y + 24, 150, 22});
  core::limit_entry(c_.number, QStringLiteral("试剂变动"), QStringLiteral("单号"));
  c_.new_number = make_button(entry, n.new_number, QStringLiteral("新单号"), {215, y + 24, 56, 22});
  c_.department = named(new platform::ComboBox(entry), n.department, {63, y + 48, 182, 22});
  c_.open_department = make_button(entry, n.open_department, QStringLiteral("*"), {247, y + 48, 24, 22});
  c_.person = named(new platform::ComboBox(entry), n.person, {63, y + 72, 182, 22});
  c_.open_person = make_button(entry, n.open_person, QStringLiteral("*"), {247, y + 72, 24, 22});
}

void StockPage::make_line_rows(QWidget* entry, int y, const LineRowNames& n) {
  using platform::make_line_edit;
  c_.name = make_line_edit(entry, n.name, {63, y, 208, 22});
  c_.name->setReadOnly(true);
  platform::show_text_from_start(*c_.name);
  c_.quantity = make_line_edit(entry, n.quantity, {63, y + 24, 56, 22});
  platform::accept_numbers(*c_.quantity, kQuantityIntegerDigits, kQuantityDecimals);
  spin_up_ = new QToolButton(entry);
  spin_up_->setArrowType(Qt::UpArrow);
  spin_up_->setGeometry(119, y + 24, 14, 11);
  spin_down_ = new QToolButton(entry);
  spin_down_->setArrowType(Qt::DownArrow);
  spin_down_->setGeometry(119, y + 35, 14, 11);
  for (QToolButton* b : {spin_up_, spin_down_}) b->setFocusPolicy(Qt::NoFocus);
  c_.unit = make_line_edit(entry, n.unit, {135, y + 24, 36, 22});
  c_.unit->setReadOnly(true);
  c_.price = make_line_edit(entry, n.price, {173, y + 24, 98, 22});
  c_.price->setReadOnly(true);
  platform::show_amount_whole(*c_.price);
}

void StockPage::make_slip_band(const SlipBandNames& n) {
  using platform::make_button;
  using platform::named;
  slip_panel_.button = make_button(this, n.button, QStringLiteral(">>"));
  c_.caption = named(new QLabel(this), n.caption);
  c_.print = make_button(this, n.print, n.print_text);
  c_.export_slip = make_button(this, n.export_slip, QStringLiteral("导出Excel"));
  slip_panel_.panel = named(new QFrame(this), n.panel);
  slip_panel_.grid = named(new platform::Grid(this), n.grid);
  create_slip_panel_content(slip_panel_, n.organisation_label, n.organisation, n.organisations, n.tree);
}

void StockPage::take_controls() {
  connect(c_.date, &platform::DateBox::user_changed, this, &StockPage::next_slip_number);
  connect(c_.date, &platform::DateBox::day_followed, this, &StockPage::follow_the_day);
  connect(c_.today, &QPushButton::clicked, this, [this] {
    c_.date->propose_now();
    next_slip_number();
  });
  connect(c_.new_number, &QPushButton::clicked, this, &StockPage::advance_slip_number);
  connect(c_.number, &QLineEdit::textChanged, this, &StockPage::show_slip);
  connect(c_.print, &QPushButton::clicked, this, [this] {
    if (show_print_menu) show_print_menu();
  });
  connect(slip_panel_.grid, &platform::Grid::double_clicked, this, [this] { edit_slip_line(); });

  connect(c_.department, &QComboBox::activated, this, [this] { drop_down(*c_.person); });
  connect(c_.open_department, &QPushButton::clicked, this,
          [this] { open_lookup_editor(catalogue::kDepartments, window(), open_lookup_field_window); });
  connect(c_.open_person, &QPushButton::clicked, this,
          [this] { open_lookup_editor(catalogue::kPersons, window(), open_lookup_field_window); });

  connect(c_.search, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!text.isEmpty()) search_stock(true);
  });
  connect(c_.search_grid, &platform::Grid::current_cell_changed, this, &StockPage::pick_stock_row);
  connect(c_.search_grid, &platform::Grid::double_clicked, this, [this] {
    if (c_.search_grid->row_count() >= 2 && c_.search_grid->current_row() >= 1)
      c_.quantity->setText(QStringLiteral("1"));
  });
  connect(c_.search_grid, &platform::Grid::column_width_changed, this,
          [this] { core::save_column_widths(*c_.search_grid, texts_.search_list_key); });

  connect(c_.quantity, &QLineEdit::textChanged, this, &StockPage::update_amount);
  connect(spin_up_, &QToolButton::clicked, this,
          [this] { step_quantity(*c_.quantity, 1, spin_minimum_, spin_maximum_); });
  connect(spin_down_, &QToolButton::clicked, this,
          [this] { step_quantity(*c_.quantity, -1, spin_minimum_, spin_maximum_); });

  connect(slip_panel_.button, &QPushButton::clicked, this, [this] {
    slip_panel_.grid->set_row_count(1);
    // The caption counts what the grid lists: nothing now.
    slip_total_ = 0.0;
    c_.caption->clear();
    toggle_slip_panel_now();
  });
  connect(slip_panel_.organisation, &QComboBox::activated, this, &StockPage::build_tree);
  connect(slip_panel_.tree, &platform::Tree::item_about_to_expand, this, &StockPage::expand_tree);
  connect(slip_panel_.tree, &platform::Tree::current_item_changed, this, &StockPage::show_tree_selection);
  // The open panel widens, and the grid gives way, so that the opened slips and names show whole.
  connect(slip_panel_.tree, &platform::Tree::wanted_width_changed, this, [this] {
    if (slip_panel_.button->text() != QStringLiteral("<<")) return;
    const QSize page = frame_.page_area_size();
    place_slip_panel(slip_panel_, page, slip_panel_width(slip_panel_, page));
  });
  connect(slip_panel_.grid, &platform::Grid::column_width_changed, this,
          [this] { core::save_column_widths(*slip_panel_.grid, texts_.slip_list_key); });

  connect(&catalogue::catalogue_events(), &catalogue::CatalogueEvents::lookup_values_changed, this,
          [this](int category) {
            if (category == catalogue::kDepartments) reload_departments();
            if (category == catalogue::kPersons) reload_persons();
          });

  highlight_.set_fields({c_.search, c_.quantity});
  c_.search->installEventFilter(this);
  c_.quantity->installEventFilter(this);

  c_.date->propose_now();
  set_search_columns();
  set_slip_columns();
}

bool StockPage::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (watched == c_.search && is_enter(key)) {
        select_row_on_enter();
        return true;
      }
      if (page_key(watched, key)) return true;
      if (watched == c_.quantity) {
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
          step_quantity(*c_.quantity, key == Qt::Key_Up ? 1 : -1, spin_minimum_, spin_maximum_);
          return true;
        }
        if (is_enter(key)) {
          quantity_entered();
          return true;
        }
      }
      break;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: follow_entry_focus(*event, watched, *c_.search, *c_.quantity, highlight_); break;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

void StockPage::enter_page() {
  c_.search->clear();
  page_setup();
}

// ---------------------------------------------------------------- lookup lists

void StockPage::reload_departments() {
  if (!reload_lookup(*c_.department, frame_.database(), catalogue::kDepartments))
    report_read_failure(frame_.database(), window());
}

void StockPage::reload_persons() {
  if (!reload_lookup(*c_.person, frame_.database(), catalogue::kPersons))
    report_read_failure(frame_.database(), window());
}

// ---------------------------------------------------------------- search and pick

void StockPage::set_search_columns() {
  set_stock_search_columns(*c_.search_grid, texts_.search_list_key, search_columns_ready_);
  lines_.clear();
  search_lines_cleared();
}

void StockPage::fill_search_grid(StockLines lines, int bgr, bool read) {
  {
    platform::GridBatch batch(*c_.search_grid);
    set_search_columns();
    lines_ = std::move(lines);
    fill_stock_search_grid(*c_.search_grid, lines_, bgr);
  }
  stock_unread_ = !read;
  if (!read) report_read_failure(frame_.database(), window());
}

void StockPage::search_stock(bool may_draw_by_barcode) {
  c_.name->clear();
  const QString typed = c_.search->text();
  const StockSearch plan = plan_stock_search(typed);
  if (!plan.runs) return;
  bool read = true;
  StockLines found(search_found_stock(frame_.database(), plan.column, without_blanks(typed), &read));
  fill_search_grid(std::move(found), -1, read);
  if (!read) return;
  platform::Grid& grid = *c_.search_grid;
  if (plan.barcode) {
    grid.select_cell(1, col::kBarcode);
    if (!may_draw_by_barcode) return;
    c_.quantity->setFocus();
    c_.quantity->setText(QStringLiteral("1"));
    draw_by_barcode();
    return;
  }
  if (grid.row_count() == 2 && grid.cell_text(1, plan.exact_column) == typed) grid.select_cell(1, plan.exact_column);
}

void StockPage::select_row_on_enter() {
  if (kind_of(c_.search->text()) == TextKind::None) return;
  if (const int row = row_typed_exactly(*c_.search_grid, c_.search->text())) {
    c_.search_grid->select_cell(row, 1);
    return;
  }
  c_.quantity->setFocus();
}

int StockPage::current_line_row() const {
  const int row = c_.search_grid->current_row();
  if (c_.search_grid->row_count() < 2 || row < 1 || row > int(lines_.size())) return 0;
  return row;
}

std::optional<StockLine> StockPage::current_line() const {
  const int row = current_line_row();
  if (row < 1) return std::nullopt;
  return lines_[size_t(row - 1)];
}

void StockPage::pick_stock_row() {
  const int row = current_line_row();
  if (row < 1) return;
  platform::Grid& grid = *c_.search_grid;
  const QString name = grid.cell_text(row, col::kName);
  const QString stock = grid.cell_text(row, col::kStock);
  const bool moved = move_to_receipt_day(name, receipt_date(frame_.database(), lines_[size_t(row - 1)].inbound_id));
  c_.name->setText(name);
  c_.quantity->setText(moved ? QStringLiteral(" 1") : stock);
  spin_minimum_ = 1;
  spin_maximum_ = int(std::trunc(platform::to_number(stock)));
  c_.unit->setText(grid.cell_text(row, col::kUnit));
  c_.quantity->setFocus();
}

bool StockPage::move_to_receipt_day(const QString& name, const std::optional<QDateTime>& receipt) {
  if (!move_to_receipt_date(*c_.date, receipt, name, texts_.action, window())) return false;
  next_slip_number();
  return true;
}

void StockPage::update_amount() {
  const int row = current_line_row();
  // The stored price: the cell shows it rounded.
  const double price = row > 0 ? lines_[size_t(row - 1)].price : 0;
  c_.price->setText(amount_caption(c_.quantity->text(), price));
}

// ---------------------------------------------------------------- slip numbers

void StockPage::write_slip_number(const QString& number) {
  // The box's change lists the slip; an unchanged text raises nothing, so list it here.
  if (c_.number->text() == number)
    show_slip();
  else
    c_.number->setText(number);
}

void StockPage::next_slip_number() {
  const QDate date = c_.date->date().value_or(platform::desktop().now().date());
  if (const auto number = movements::slip_number_of_date(frame_.database(), texts_.kind, date))
    write_slip_number(*number);
  else
    report_read_failure(frame_.database(), window());
}

void StockPage::follow_the_day() {
  if (!c_.date->follows_day()) return;
  if (const auto number = movements::slip_number_of_date(frame_.database(), texts_.kind,
                                                         c_.date->date().value_or(platform::desktop().now().date())))
    write_slip_number(*number);
  else
    day_read_again_->once_answered(frame_.database(), [this] { follow_the_day(); });
}

void StockPage::advance_slip_number() {
  const QString number = c_.number->text();
  const QString unused = QStringLiteral("目前没有〖") + number + QStringLiteral("〗试剂") + texts_.action +
                         QStringLiteral("单,建议你使用本单号作为") + texts_.action + QStringLiteral("单号！");
  if (const auto next =
          advanced_slip_number(frame_.database(), texts_.kind, number,
                               c_.date->date().value_or(platform::desktop().now().date()), unused, window()))
    write_slip_number(*next);
}

bool StockPage::start_entry() {
  bool read = reload_lookup(*c_.department, frame_.database(), catalogue::kDepartments);
  c_.department->set_current_index(c_.department->count() > 0 ? 0 : -1);
  read = reload_lookup(*c_.person, frame_.database(), catalogue::kPersons) && read;
  c_.person->set_current_index(c_.person->count() > 0 ? 0 : -1);

  // Today's number is written with today's date, so that no line of an earlier day joins it.
  c_.date->propose_now();
  const QDate today = c_.date->date().value_or(platform::desktop().now().date());
  if (const auto number = movements::slip_number_of_date(frame_.database(), texts_.kind, today))
    write_slip_number(*number);
  else
    read = false;
  return read;
}

// ---------------------------------------------------------------- writing a line

QString StockPage::log_event(int row, bool typed) const {
  const QString name = typed ? c_.name->text() : c_.search_grid->cell_text(row, col::kName);
  const QString unit = typed ? c_.unit->text() : c_.search_grid->cell_text(row, col::kUnit);
  return texts_.action + QStringLiteral("[") + name + QStringLiteral("]") + c_.quantity->text() + unit;
}

void StockPage::say_write_failed(movements::DrawWriteStatus status, const QString& name) {
  if (status == movements::DrawWriteStatus::Failed && core::said_account_gone(frame_.database(), window())) return;
  const QString failed =
      QStringLiteral("试剂〖") + name + QStringLiteral("〗") + texts_.action + QStringLiteral("失败！");
  const core::WriteFailureMessage m = status == movements::DrawWriteStatus::Failed
                                          ? core::write_failure_message(frame_.database(), failed, platform::kIconError,
                                                                        texts_.action + QStringLiteral("单"))
                                          : core::WriteFailureMessage{failed, platform::kIconError};
  platform::desktop().message(m.text, m.icon | platform::kOk, core::kTipTitle, window());
  if (status == movements::DrawWriteStatus::Failed &&
      frame_.database().write_failure() == platform::Database::WriteFailure::OutcomeUnknown) {
    const std::optional<StockLine> line = current_line();
    read_again_once_server_answers(line ? line->inbound_id : 0);
  }
}

void StockPage::say_row_deleted(const QString& refusal) {
  platform::desktop().message(refusal, platform::kIconError | platform::kOk, core::kTipTitle, window());
  reload_departments();
  reload_persons();
}

void StockPage::read_again_once_server_answers(qint64 batch) {
  unsure_batch_ = batch;
  read_again_->start([this] { return read_again_after_unknown_outcome(); });
}

bool StockPage::read_again_after_unknown_outcome() {
  platform::Database& db = frame_.database();
  const QString number = c_.number->text();
  bool read = false;
  const std::vector<SlipLine> lines = slip_lines(db, number, &read);
  const movements::BatchStock stock = movements::batch_stock(db, unsure_batch_);
  if (!read || !stock.ok) return false;  // the server does not answer yet
  list_slip(number, lines);
  list_stock_again(stock);
  return true;
}

void StockPage::list_stock_again(const movements::BatchStock& stock) {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].inbound_id != unsure_batch_) continue;
    show_stock_after_draw(*c_.search_grid, lines_, int(i) + 1, stock.or_zero(), !stock.quantity);
    break;
  }
}

void StockPage::show_stock_drawn(int row, double stock, bool used_up) {
  show_stock_after_draw(*c_.search_grid, lines_, row, stock, used_up);
  show_slip();
}

void StockPage::close_slip_panel_after_write() {
  slip_panel_.button->setText(QStringLiteral("<<"));
  toggle_slip_panel_now();
}

// ---------------------------------------------------------------- correcting slip lines

bool StockPage::may_correct(int position, const QString& what) {
  return core::check_permission(position, core::CheckKind::GrantedOnOne, what, window());
}

bool StockPage::password_rechecked(const QString& title, const QString& refusal) {
  // The password is asked once per run of the main window.
  if (core::session().password_recheck_pending != 1) return true;
  return core::recheck_login_password(frame_.database(), title, refusal, window());
}

movements::DrawnChangeStatus StockPage::cancel_line(int row, int movement_column, const QString& name,
                                                    const QString& log_text) {
  platform::Desktop& d = platform::desktop();
  const movements::DrawnChangeStatus status = movements::cancel_drawn_movement(
      frame_.database(), slip_panel_.grid->cell_text(row, movement_column).toLongLong(), texts_.kind,
      QStringLiteral("试剂") + texts_.action, log_text);
  if (status == movements::DrawnChangeStatus::Done)
    d.message(QStringLiteral("试剂名称为〖") + name + QStringLiteral("〗的") + texts_.action +
                  QStringLiteral("记录已成功撤消！"),
              platform::kIconInformation, core::kTipTitle, window());
  return status;
}

void StockPage::say_cancel_failed(const QString& name) {
  core::say_write_failure(
      frame_.database(),
      QStringLiteral("试剂名称为〖") + name + QStringLiteral("〗的") + texts_.action + QStringLiteral("记录撤消失败！"),
      platform::kIconError, core::kTipTitle, window(), texts_.action + QStringLiteral("单"));
  // Undone after all, the line leaves the slip and its batch shows the stock it got back.
  read_again_->after_lost_answer(frame_.database(), [this, name] { show_cancelled(name, false); });
}

void StockPage::show_cancelled(const QString& name, bool asked) {
  if (asked) core::session().password_recheck_pending = 0;
  show_slip();
  // The search lists the batch that got its stock back.
  search_stock_of(*c_.search, name, [this] { search_stock(true); });
}

void StockPage::edit_line(int position, int movement_column, const std::function<bool(int row)>& refused,
                          const std::function<void(const movements::DrawnEdit&)>& show_saved) {
  if (!may_correct(position, QStringLiteral("使用本功能"))) return;
  platform::Grid& grid = *slip_panel_.grid;
  const int row = grid.current_row();
  if (grid.row_count() < 2 || row < 1) {
    platform::desktop().message(QStringLiteral("请选择你要修改的试剂") + texts_.action + QStringLiteral("信息!"),
                                platform::kIconWarning, core::kTipTitleAscii, window());
    return;
  }
  if (refused && refused(row)) return;
  if (core::session().password_recheck_pending == 1) {
    if (!core::recheck_login_password(
            frame_.database(), QStringLiteral("试剂") + texts_.action + QStringLiteral("信息修改身份密码输入窗口"),
            QStringLiteral("密码不正确,不能修改试剂") + texts_.action + QStringLiteral("信息!"), window()))
      return;
    core::session().password_recheck_pending = 0;
  }
  if (open_movement_edit_window)
    open_movement_edit_window(grid.cell_text(row, movement_column).toLongLong(), show_saved,
                              [this] { read_again_->once_answered(frame_.database(), [this] { show_slip(); }); });
}

int StockPage::edited_row(const movements::DrawnEdit& saved, int movement_column) const {
  const int row = slip_panel_.grid->current_row();
  if (row < 1 || slip_panel_.grid->cell_text(row, movement_column).toLongLong() != saved.movement_id) return 0;
  return row;
}

// ---------------------------------------------------------------- slip grid, panel and tree

void StockPage::set_slip_columns() {
  platform::Grid& grid = *slip_panel_.grid;
  grid.set_row_count(1);
  grid.set_column_count(texts_.slip_headers.size());
  core::load_column_widths(grid, texts_.slip_list_key, texts_.slip_default_widths);
  for (int c = 0; c < texts_.slip_headers.size(); ++c) grid.put_cell(0, c, texts_.slip_headers[c]);
  core::hide_key_columns(grid);
  core::mark_reagent_columns(grid);
}

std::optional<double> StockPage::fill_slip_grid(const std::vector<SlipLine>& lines) {
  platform::GridBatch batch(*slip_panel_.grid);
  QList<QStringList> rows;
  rows.reserve(int(lines.size()));
  platform::MillionthsTotal total;
  int n = 0;
  for (const SlipLine& l : lines) {
    rows.append(slip_row(++n, l));
    total.add_value(l.quantity, l.price);
  }
  slip_total_ = total.yuan();
  slip_panel_.grid->append_rows(rows);
  mark_slip_rows(lines);
  return slip_total_;
}

void StockPage::show_slip() {
  platform::BusyCursor busy;
  const QString number = c_.number->text();
  bool read = false;
  list_slip(number, slip_lines(frame_.database(), number, &read));
  if (!read) report_read_failure(frame_.database(), window());
}

void StockPage::list_slip(const QString& number, const std::vector<SlipLine>& lines) {
  clear_slip_grid();
  fill_slip_grid(lines);
  c_.caption->setText(texts_.action + QStringLiteral("单号〖") + number + QStringLiteral("〗共有") +
                      QString::number(lines.size()) + QStringLiteral("条试剂信息,金额总计：") +
                      platform::total_caption_text(slip_total_));
}

void StockPage::toggle_slip_panel_now() {
  toggle_slip_panel(slip_panel_, frame_.page_area_size(), [this] { build_tree(); });
}

namespace {

int organisation_of(const platform::ComboBox& box, const QStringList& roots) {
  return std::clamp(box.current_index(), 0, int(roots.size()) - 1);
}

}  // namespace

void StockPage::build_tree() {
  const int organisation = organisation_of(*slip_panel_.organisation, texts_.tree_roots);
  if (!build_slip_tree(*slip_panel_.tree, frame_.database(), texts_.kind, texts_.tree_roots[organisation]))
    report_read_failure(frame_.database(), window());
}

void StockPage::expand_tree(int index) {
  if (!expand_slip_tree(*slip_panel_.tree, frame_.database(), texts_.kind,
                        SlipOrganisation(organisation_of(*slip_panel_.organisation, texts_.tree_roots)), index))
    report_read_failure(frame_.database(), window());
}

void StockPage::show_tree_selection() {
  platform::Tree* tree = slip_panel_.tree;
  platform::Database& db = frame_.database();
  const int index = tree->current_item();
  clear_slip_grid();
  if (index < 0) return;  // the tree was emptied: the caption stays
  platform::BusyCursor busy;
  const int depth = tree->item_depth(index);
  if (depth <= 1) {
    c_.caption->setText(QStringLiteral(" 请选择") + texts_.action + QStringLiteral("查询条件"));
    return;
  }
  const int month_item = depth == 4 ? tree->item_parent(index) : index;
  const int year = depth == 2 ? tree->item_number(index) : tree->item_number(tree->item_parent(month_item));
  const int month = depth == 2 ? 0 : tree->item_number(month_item);
  bool read = false;
  if (depth <= 3) {
    const std::vector<SlipLine> lines = period_lines(db, texts_.kind, year, month, &read);
    fill_slip_grid(lines);
    const QString period = QString::number(year) + QStringLiteral("年") +
                           (depth == 3 ? QString::number(month) + QStringLiteral("月") : QString());
    c_.caption->setText(period + QStringLiteral("共有") + QString::number(lines.size()) + QStringLiteral("条试剂") +
                        texts_.action + QStringLiteral("信息,金额总计：") + platform::total_caption_text(slip_total_));
    if (!read) report_read_failure(db, window());
    return;
  }
  const int organisation = organisation_of(*slip_panel_.organisation, texts_.tree_roots);
  const QString leaf = tree->item_caption(index);
  std::vector<SlipLine> lines;
  if (organisation == 0) {
    // Lines entered next join the chosen slip, under its own date when it names one.
    {
      const QSignalBlocker quiet(c_.number);
      c_.number->setText(leaf);
    }
    if (const auto date = movements::slip_date(texts_.kind, leaf)) c_.date->set_date(*date);
    lines = slip_lines(db, leaf, &read);
  } else {
    lines = organisation_lines(db, texts_.kind, SlipOrganisation(organisation), leaf, year, month, &read);
  }
  fill_slip_grid(lines);
  c_.caption->setText(QString::number(year) + QStringLiteral("年") + QString::number(month) +
                      texts_.leaf_labels[organisation] + leaf + QStringLiteral("〗共有") +
                      QString::number(lines.size()) + QStringLiteral("条试剂信息,金额总计：") +
                      platform::total_caption_text(slip_total_));
  if (!read) report_read_failure(db, window());
}

}  // namespace issuing
