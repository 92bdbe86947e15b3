// The purchase page's history tab: the saved orders by kind, their lines, audit and deletion.
#include "purchasing/purchase_page.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include "core/connection.h"
#include "core/installation.h"
#include "core/message_titles.h"
#include "core/operation_log.h"
#include "core/page_helpers.h"
#include "core/permissions.h"
#include "core/program_values.h"
#include "core/session.h"
#include "core/write_failures.h"
#include "platform/busy_cursor.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/cut_text_tips.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/ini_file.h"
#include "platform/millionths_total.h"
#include "platform/texts.h"
#include "platform/tree.h"
#include "purchasing/add_order_lines_window.h"
#include "purchasing/order_data.h"
#include "purchasing/order_regroup_window.h"
#include "purchasing/purchase_checks.h"
#include "purchasing/purchase_page_parts.h"
#include "purchasing/template_link_window.h"

namespace purchasing {

using namespace purchase_page_parts;

// ---------------------------------------------------------------- the history tab

int PurchasePage::display_kind() const { return 组合框_订单显示方式->current_index(); }

// The tree has four levels: the kind's root is depth 1, a year 2, a month 3 and an order 4. The
// other methods compare against these numbers, so a new level would shift their tests.
int PurchasePage::history_depth() const { return 树型框_采购历史订单->item_depth(树型框_采购历史订单->current_item()); }

QString PurchasePage::current_node_caption() const {
  return 树型框_采购历史订单->item_caption(树型框_采购历史订单->current_item()).trimmed();
}

// Turns the selected tree node into the scope the order queries take. A month gives year and
// month, an order gives its number, and root and year nodes return false, so callers list nothing
// for them. The kind is set in either case.
bool PurchasePage::current_scope(HistoryScope& scope) const {
  const platform::Tree& tree = *树型框_采购历史订单;
  const int node = tree.current_item();
  scope.kind = display_kind();
  const int depth = tree.item_depth(node);
  if (depth == 3) {
    // The year and month come from the numbers stored with the nodes, not from their captions. The
    // node 3月 under 2024年 gives year 2024 and month 3.
    scope.year = tree.item_number(tree.item_parent(node));
    scope.month = tree.item_number(node);
    return scope.year > 0 && scope.month >= 1 && scope.month <= 12;
  }
  if (depth == 4) {
    scope.order_number = tree.item_caption(node);
    return true;
  }
  return false;
}

// Asks the database at each call instead of reading the labels, because the order may have been
// audited elsewhere since its lines were listed. A node that is no order counts as not audited.
bool PurchasePage::is_order_audited() const {
  if (history_depth() != 4) return false;
  return purchasing::is_order_audited(frame_.database(), current_node_caption());
}

// Builds the root and its years alone. Months and orders are read when a node is opened, in
// expand_order_history_tree, so a long history costs one query here.
void PurchasePage::fill_order_history_tree() {
  platform::Tree& tree = *树型框_采购历史订单;
  tree.remove_all();
  const int kind = display_kind();
  // Guards the index into kHistoryRoots; with no kind chosen the tree stays empty.
  if (kind < 0 || kind >= int(std::size(kHistoryRoots))) return;
  const int root = tree.append_item(-1, QString::fromUtf8(kHistoryRoots[kind]));
  bool read = false;
  // The year goes in twice, as caption and as the node's number; the number is what current_scope
  // and the expansion read back.
  for (const int year : order_years(frame_.database(), kind, &read))
    tree.append_lazy_item(root, QString::number(year) + QStringLiteral("年"), -1, -1, year);
  tree.open_item(root);
  if (!read) report_read_failure();
}

// Fills a year with its months or a month with its order numbers at the moment it opens. Nodes of
// other depths are left as they are.
void PurchasePage::expand_order_history_tree(int node) {
  platform::Tree& tree = *树型框_采购历史订单;
  const int depth = tree.item_depth(node);
  const int kind = display_kind();
  bool read = true;
  if (depth == 2) {
    // The old children go first, so a node opened a second time shows fresh rows and no
    // duplicates.
    tree.remove_children(node);
    const int year = tree.item_number(node);
    for (const int month : order_months(frame_.database(), kind, year, &read))
      tree.append_lazy_item(node, QString::number(month) + QStringLiteral("月"), -1, -1, month);
    // The panel call stands before the && so that it runs even when reading the months failed; the
    // other way round it would be skipped.
    read = build_supplier_filter_panel() && read;
  } else if (depth == 3) {
    tree.remove_children(node);
    const int year = tree.item_number(tree.item_parent(node));
    // Order nodes are added as plain items, not lazy ones, since nothing hangs below them.
    for (const QString& number : order_numbers(frame_.database(), kind, year, tree.item_number(node), &read))
      tree.append_item(node, number);
  }
  if (!read) report_read_failure();
}

// Reports a failed write and, if it is unknown whether the server carried it out, arranges for the
// page to be read again. tree_changes tells whether the write could have changed the tree itself,
// as deleting an order does, or just the lines of the selected node.
void PurchasePage::order_write_failed(const QString& failed, int icon, const QString& title, const QString& where,
                                      bool tree_changes) {
  platform::Database& db = frame_.database();
  core::say_write_failure(db, failed, icon, title, window(), where);
  // With a known outcome the page still agrees with the database and needs no new reading.
  if (!core::outcome_unknown(db)) return;
  read_again_.start([this, tree_changes] {
    // The page reads once the server answers; meanwhile it stays as it is.
    bool read = false;
    // A probe: the years are thrown away and the success flag alone counts. While it is false the
    // function returns false and leaves the page untouched.
    order_years(frame_.database(), display_kind(), &read);
    if (!read) return false;
    if (tree_changes) {
      clear_listing();  // the caption and the panels spoke of the lines too
      fill_order_history_tree();
    } else {
      load_order_lines();
    }
    return true;
  });
}

// Lists the lines of the selected node. It runs when the current node changes and again after an
// added line, an audit or a cancelled audit, so the grid shows what is stored and not what the
// page assumed.
void PurchasePage::load_order_lines() {
  if (高级选择夹_采购订单->currentIndex() != 1) return;
  // Empties the grid and forgets the listed prices and the supplier filter, so the caption below
  // speaks of the whole node again.
  set_purchase_grid_columns();
  // One message for the node, however many of its reads failed.
  bool read = load_supplier_choices();
  const int depth = history_depth();
  // The room for the order information depends on the node's depth, so the tree is placed anew at
  // each selection.
  place_order_tree();
  // Root and year nodes list no lines, but the panel is still rebuilt to drop the supplier labels
  // of the node selected before.
  if (depth < 3) {
    read = build_supplier_filter_panel() && read;
    if (!read) report_read_failure();
    return;
  }
  read = build_supplier_filter_panel() && read;
  HistoryScope scope;
  if (current_scope(scope)) {
    bool lines_read = false;
    fill_history_lines(order_lines(frame_.database(), scope, &lines_read));
    read = read && lines_read;
    finish_history_lines();
    // The caption counts and sums the grid's rows, so it has to wait until they are filled in.
    update_purchase_info_caption();
    show_order_information();
  }
  if (!read) report_read_failure();
}

// Appends the lines to the grid and keeps their prices under the line id, where line_price finds
// them for the totals. The grid must have been reset first, as rows are added after those already
// there.
void PurchasePage::fill_history_lines(const std::vector<HistoryLine>& lines) {
  for (const HistoryLine& l : lines) listed_prices_.insert(l.id, l.price);
  // The lines are captured by value: the callers pass a temporary, and the copy keeps the row
  // function valid after that is gone.
  高级表格_试剂采购->append_rows(int(lines.size()), [lines](int i, platform::GridRow& row) {
    // Rows are numbered from 1 while the vector counts from 0: i = 0 gives the line numbered 1.
    row.texts = history_line_texts(i + 1, lines[size_t(i)]);
  });
}

void PurchasePage::finish_history_lines() {
  platform::Grid& grid = *高级表格_试剂采购;
  const int last = grid.row_count() - 1;
  grid.range_alignment(0, 0, last, 14, 2);
  // Row 0 is the header, so last is 0 for an empty list and there is no line to select.
  if (last >= 1) choose_first_line(kColStock);
}

// Fills in who ordered and audited the selected order, colours the cells and locks the grid. It
// has to follow the filling of the rows, because colours are set on rows that exist. A month node
// gets the colouring and the lock but no order information.
void PurchasePage::show_order_information() {
  platform::Grid& grid = *高级表格_试剂采购;
  const int last = grid.row_count() - 1;
  if (history_depth() == 4) {
    const OrderInfo info = order_info(frame_.database(), current_node_caption());
    if (info.found) {
      标签_订单信息->setText(QStringLiteral("订单信息"));
      标签_订单生成人员->setText(QStringLiteral("下单人员:") + info.creator);
      标签_订单生成时间->setText(QStringLiteral("订单时间:") +
                                 platform::format_date_time(platform::date_time_from_sql(info.time), 1));
      // An order marked otherwise (or not at all) was never audited; one audited where no time
      // was kept shows none.
      if (info.audit != kOrderAudited) {
        标签_审核人->setText(QStringLiteral("审核状态:未审核"));
        标签_审核时间->clear();
      } else {
        标签_审核人->setText(QStringLiteral("审核人:") + info.auditor);
        const QDateTime audited = platform::date_time_from_sql(info.audit_time);
        标签_审核时间->setText(audited.isValid() ? QStringLiteral("审核时间:") + platform::format_date_time(audited, 1)
                                                 : QString());
        // An audited order is coloured across its whole width from column 1 on, whereas an
        // unaudited one gets the colour in the three columns below.
        if (last >= 1) grid.range_text_colour(1, 1, last, grid.column_count() - 1, kEditableColour);
      }
    }
  }
  // The same three columns that a double click opens for editing; a column added there belongs
  // here too.
  if (last >= 1)
    for (const int column : {kColSupplier, kColQuantity, kColPrice})
      grid.range_text_colour(1, column, last, column, kEditableColour);
  // Cells stay locked until handle_order_line_double_click unlocks the grid, so a stray key press
  // on a listed line changes nothing.
  grid.set_editable(false);
}

// Replaces the supplier labels with one for each supplier in the current scope and sizes the panel
// to them. A node without a scope gives an empty panel and returns true; false means that the
// suppliers could not be read. The panel is not shown here, which is left to the hover timer.
bool PurchasePage::build_supplier_filter_panel() {
  // deleteLater puts the destruction off to the event loop, so a label still handling an event is
  // not destroyed under it. The list is cleared at once, and eventFilter no longer matches the old
  // labels.
  for (QLabel* label : supplier_labels_) label->deleteLater();
  supplier_labels_.clear();
  HistoryScope scope;
  std::vector<SupplierRef> suppliers;
  bool read = true;
  if (current_scope(scope)) suppliers = order_suppliers(frame_.database(), scope, &read);
  int n = 0;
  for (const SupplierRef& s : suppliers) {
    ++n;
    auto* label = new QLabel(外形框_筛选采购供应商);
    // The step is 27 pixels, a label of 26 and a gap of 1: n = 1 starts at 1, n = 2 at 28 and n =
    // 3 at 55.
    label->setGeometry(标签_样本->x(), n + 26 * (n - 1), 118, 26);
    // The supplier's id travels on the label, and filter_order_lines_by_supplier reads it back
    // from there.
    label->setProperty("tag", QString::number(s.id));
    // The filter cuts the name out again after the first 、, so the number and this mark must stay
    // in front of it.
    label->setText(QStringLiteral(" ") + QString::number(n) + QStringLiteral("、") + s.name);
    label->setCursor(Qt::PointingHandCursor);
    // Suppliers of one region part only at their ends: a name the panel cuts shows whole as its tip.
    platform::elide_label_text(*label);
    // Plain labels have no click signal; their mouse presses reach the page through eventFilter.
    label->installEventFilter(this);
    label->show();
    supplier_labels_.push_back(label);
  }
  // Three labels give 82: the last one starts at 55 and ends at 81, leaving a pixel at the foot.
  // Without suppliers the panel is one pixel high.
  外形框_筛选采购供应商->resize(外形框_筛选采购供应商->width(), 27 * n + 1);
  外形框_筛选采购供应商->move(高级表格_试剂采购->x(), 高级表格_试剂采购->y() + 24);
  时钟1->setInterval(50);
  // From here on supplier_filter_hover_tick decides every 50 ms whether the panel is visible.
  时钟1->start();
  return read;
}

// Lists the current scope again, narrowed to the supplier whose label was pressed. Unlike
// load_order_lines it leaves the labels in place, so another supplier can be picked next and the
// pressed label outlives its own event.
void PurchasePage::filter_order_lines_by_supplier(int label) {
  if (label < 0 || label >= int(supplier_labels_.size())) return;
  HistoryScope scope;
  if (!current_scope(scope)) return;
  const QLabel* chosen = supplier_labels_[size_t(label)];
  scope.supplier_id = chosen->property("tag").toString().toLongLong();
  const QString caption = chosen->text();
  // " 2、ABC" yields "ABC". The first mark is searched for, so a name containing 、 itself stays
  // whole.
  const QString supplier = caption.mid(caption.indexOf(QStringLiteral("、")) + 1);
  // A month covers several orders, so the details of one order and the figures of one reagent no
  // longer apply to the list.
  if (!scope.is_order())
    for (QLabel* l : {标签_总金额, 标签_月需金额, 标签_平均价格, 标签_月均用量, 标签_订单试剂起用时间,
                      标签_订单试剂名称, 标签_订单试剂总量, 标签_采购小贴士, 标签_订单生成人员, 标签_订单生成时间,
                      标签_订单信息, 标签_库存情况, 标签_库存测试, 标签_审核人, 标签_审核时间})
      l->clear();
  set_purchase_grid_columns();
  bool read = load_supplier_choices();
  bool lines_read = false;
  fill_history_lines(order_lines(frame_.database(), scope, &lines_read));
  read = read && lines_read;
  finish_history_lines();
  // Set after set_purchase_grid_columns, which clears it, and before the caption, which reads it
  // to name the supplier.
  filtered_supplier_ = supplier;
  update_purchase_info_caption();
  show_order_information();
  if (!read) report_read_failure();
}

// The button numbers are positions in kManagementButtons, handed over by create_controls.
// Reordering that table means renumbering these cases.
void PurchasePage::order_management_toolbar(int button) {
  switch (button) {
    case 0: open_add_order_lines(); break;
    case 1: delete_order_line(); break;
    case 2: move_order_line_up(); break;
    case 3: move_order_line_down(); break;
    case 6: audit_order(); break;
    case 7: cancel_order_audit(); break;
    case 8: delete_order(); break;
    case 9: export_order(); break;
    case 10:
      // The print menu is a callback set from outside the page; while it is empty the button does
      // nothing.
      if (show_purchase_print_menu) show_purchase_print_menu();
      break;
    case 5:
      if (history_depth() == 4) {
        open_shortage_registration();
      } else {
        platform::desktop().message(QStringLiteral("请选择你要进行缺货登记的订单号！"), platform::kIconInformation,
                                    core::kTipTitle, window());
      }
      break;
    default: break;  // 4 has no action
  }
}

void PurchasePage::open_shortage_registration() {
  purchasing::open_shortage_registration(window(), current_node_caption());
}

void PurchasePage::open_template_window() { purchasing::open_template_window(window(), kTemplateOpenerMain); }

void PurchasePage::open_regroup_window() { purchasing::open_regroup_window(); }

void PurchasePage::show_order_node_menu(int node) {
  // Both commands of the menu work on an order, so year and month nodes open no menu.
  if (树型框_采购历史订单->item_depth(node) == 4) 订单删除菜单->popup(QCursor::pos());
}

void PurchasePage::export_order() {
  if (!core::check_right(core::rights::kExportPurchaseOrders, window())) return;
  // The row count includes the header, so fewer than 2 rows means no lines.
  if (高级表格_试剂采购->row_count() < 2) {
    platform::desktop().message(QStringLiteral("目前没有可导出的试剂采购数据,请生成定单后再进行导出!"),
                                platform::kIconInformation, core::kTipTitleAscii, window());
    return;
  }
  if (export_purchase_order) export_purchase_order();
}

// Prepares the request for the window that picks reagents: on the generation tab from the open
// group, on the management tab from the selected order. The picks come back through
// add_picked_reagent while the window is still open.
void PurchasePage::open_add_order_lines() {
  const int tab = 高级选择夹_采购订单->currentIndex();
  AddLinesRequest request;
  if (tab == 0) {
    if (卷帘式菜单_采购->current_group_item() == -1) {
      platform::desktop().message(QStringLiteral("请在左侧采购类别中选择采购订单类型才能进行添加试剂操作！"),
                                  platform::kIconInformation, core::kTipTitle, window());
      return;
    }
    const int group = 卷帘式菜单_采购->current_group();
    request.mode = add_mode_of_kind(group);
    // A kind without an adding mode ends here without a message.
    if (request.mode.isEmpty()) return;
    if (group != kWholeStore) request.preselection = chosen_item_caption();
  } else if (tab == 1) {
    if (history_depth() != 4) {
      platform::desktop().message(QStringLiteral("请在左侧树形框中选择已生成的订单名称。"), platform::kIconInformation,
                                  core::kTipTitle, window());
      return;
    }
    const QString order = current_node_caption();
    // Checked before the window opens, so nobody picks reagents for an order that refuses them.
    // add_picked_reagent looks at the outcome of its own write again, as the order can be audited
    // in the meantime.
    const WriteOutcome checked = check_stored_order(frame_.database(), order, current_actor(), true);
    if (report_refused_write(
            checked,
            QStringLiteral("订单[") + order + QStringLiteral("]已审核,不能修改订单信息,请取消订单审核后执行本操作!"),
            QStringLiteral("才能编辑订单!")))
      return;
    const int kind = display_kind();
    if (kind == kRegroupedKind) {
      platform::desktop().message(
          QStringLiteral(
              "重组订单不能添加试剂，若想编辑重组订单，你可在其它订单中添加试剂信息，然后在订单重组时加到重组订单中！"),
          platform::kIconInformation, core::kTipTitle, window());
      return;
    }
    request.mode = add_mode_of_kind(kind);
    if (request.mode.isEmpty()) return;
    // Such order numbers begin with the chosen item in brackets. For "[ABC]01" the closing bracket
    // is at 4 and mid(1, 3) gives ABC, which the window then preselects.
    if (kind != kWholeStore && order.startsWith(QLatin1Char('['))) {
      const int close = order.indexOf(QLatin1Char(']'));
      if (close > 0) request.preselection = order.mid(1, close - 1);
    }
  } else {
    return;
  }
  AddOrderLinesWindow add_window(request, window());
  if (!add_window.connected()) return;
  // The callback holds the page's pointer but lives in a local window that is gone when this
  // method returns.
  add_window.add_picked_reagent = [this](const Candidate& c) { add_picked_reagent(c); };
  platform::desktop().run_modal(add_window);
}

// Adds one picked reagent. On the generation tab it becomes a row in the grid, still to be saved;
// on the management tab it is written into the stored order at once and the lines are read again.
void PurchasePage::add_picked_reagent(const Candidate& candidate) {
  platform::Grid& grid = *高级表格_试剂采购;
  platform::Database& db = frame_.database();
  const int tab = 高级选择夹_采购订单->currentIndex();
  // Unsaved lines are told apart by their reagent, which also forms their price key, so the same
  // reagent may not be listed twice here.
  if (tab == 0)
    for (int r = 1; r < grid.row_count(); ++r)
      if (grid.cell_text(r, kColReagentId).toLongLong() == candidate.reagent_id) {
        platform::desktop().message(QStringLiteral("试剂〖") + candidate.name + QStringLiteral("〗已在采购订单中！"),
                                    platform::kIconInformation, core::kTipTitle, window());
        return;
      }
  const SingleProposal proposal = propose_reagent(db, candidate.reagent_id, cycle_days());
  if (!proposal.ok || !proposal.line) {
    report_read_failure();
    return;
  }
  ProposedLine line = *proposal.line;
  if (tab == 0) {
    // An order to one supplier takes the supplier of the chosen item in place of the one proposed
    // for the reagent.
    if (卷帘式菜单_采购->current_group() == kBySupplier) {
      line.supplier_id = 卷帘式菜单_采购->item_number(kBySupplier, 卷帘式菜单_采购->current_group_item());
      line.supplier_name = chosen_item_caption();
    }
    // Setting the columns empties the grid, so it happens just when their number is wrong;
    // otherwise the reagents added before would be lost.
    if (grid.column_count() != kGridHeaders.size()) set_purchase_grid_columns();
    if (grid.column_choices(kColSupplier).isEmpty() && !load_supplier_choices()) report_read_failure();
    // Taken before the row is added, so it is the new row's index: a header and three lines make
    // 4, and the new line is row 4 with number 4.
    const int row = grid.row_count();
    fill_proposal({line}, false);
    grid.put_cell(row, 0, QString::number(row));
    grid.range_alignment(row, 0, row, 15, 2);
    for (const int column : {kColSupplier, kColQuantity, kColPrice})
      grid.range_text_colour(row, column, row, column, kEditableColour);
    update_purchase_info_caption();
    return;
  }
  if (tab != 1 || history_depth() != 4) return;
  const QString order = current_node_caption();
  // A stored supplier order names its supplier in brackets at the front. If that name finds no
  // supplier, the proposed one stays.
  if (display_kind() == kBySupplier && order.startsWith(QLatin1Char('['))) {
    const QString supplier_name = order.mid(1, order.indexOf(QLatin1Char(']')) - 1);
    const qint64 supplier = supplier_id_by_name(db, supplier_name);
    if (supplier > 0) {
      line.supplier_id = supplier;
      line.supplier_name = supplier_name;
    }
  }
  const AddedLine added = add_stored_order_line(db, order,
                                                OrderLine{line.reagent_id, line.supplier_id, line.stock, line.quantity,
                                                          line.price, line.name, line.supplier_name},
                                                current_actor());
  if (report_refused_write(
          added.outcome,
          QStringLiteral("订单[") + order + QStringLiteral("]已审核,不能修改订单信息,请取消订单审核后执行本操作!"),
          QStringLiteral("才能编辑订单!")))
    return;
  // Reads the order back, so the new line appears with the id and position it was stored under.
  load_order_lines();
}

void PurchasePage::move_order_line_up() { move_order_line(-1); }
void PurchasePage::move_order_line_down() { move_order_line(1); }

// Swaps the selected line with its neighbour, step -1 being up and 1 down. The stored sequence
// numbers change first and the grid follows on success, so the list does not show an order that
// was refused.
void PurchasePage::move_order_line(int step) {
  platform::Grid& grid = *高级表格_试剂采购;
  if (高级选择夹_采购订单->currentIndex() == 0) {
    platform::desktop().message(QStringLiteral("试剂信息上下移动操作在[采购订单列表]中有效！"),
                                platform::kIconInformation, core::kTipTitle, window());
    return;
  }
  const int row = grid.current_row();
  if (row < 1) {
    platform::desktop().message(QStringLiteral("请选择要移动的试剂信息!"), platform::kIconInformation,
                                step < 0 ? core::kTipTitleShort : core::kTipTitle, window());
    return;
  }
  if (step < 0 && row == 1) {
    platform::desktop().message(
        QStringLiteral("〖") + grid.cell_text(row, kColName) + QStringLiteral("〗为第一条记录,不能进行上移操作!"),
        platform::kIconInformation, core::kTipTitle, window());
    return;
  }
  // With five lines the row count is 6 and the last line is row 5, which has no neighbour below.
  if (step > 0 && row == grid.row_count() - 1) {
    platform::desktop().message(QStringLiteral("〖") + grid.cell_text(row, kColTenderCode) +
                                    QStringLiteral("〗为最后一条记录,不能进行下移操作!"),
                                platform::kIconInformation, core::kTipTitle, window());
    return;
  }
  const int target = row + step;
  const WriteOutcome moved = swap_line_sequences(frame_.database(), grid.cell_text(row, kColLineId).toLongLong(),
                                                 grid.cell_text(target, kColLineId).toLongLong(), current_actor());
  if (report_refused_write(moved,
                           QStringLiteral("订单[") + moved.order_number +
                               QStringLiteral("]已审核,不能修改订单信息,请取消订单审核后执行本操作!"),
                           QStringLiteral("才能编辑订单!")))
    return;
  const int column = grid.current_column();
  core::swap_grid_rows(grid, row, target);
  // The selection goes along with the moved line, so pressing the button again moves the same line
  // further.
  grid.select_cell(target, column < 0 ? kColStock : column);
}

// Audits the selected order at the desktop's current time. The database function decides by its
// status whether this is allowed; the page turns the status into a message and reloads after a
// success.
void PurchasePage::audit_order() {
  if (history_depth() != 4) {
    platform::desktop().message(QStringLiteral("请在左侧树形表中选择你要审核的订单名称！"), platform::kIconWarning,
                                core::kTipTitle, window());
    return;
  }
  const QString order = current_node_caption();
  if (高级表格_试剂采购->row_count() < 2) {
    platform::desktop().message(
        QStringLiteral("订单表中没有可审核的订单试剂信息,请在左侧列表中选择具体的订单名称信息!"),
        platform::kIconInformation, core::kTipTitleAscii, window());
    return;
  }
  const WriteOutcome audited =
      purchasing::audit_order(frame_.database(), order, current_actor(), platform::desktop().now());
  QString text;
  switch (audited.status) {
    case OrderWrite::Done:
      text = QStringLiteral("订单[") + order + QStringLiteral("]审核成功,审核后的订单不能修改订单信息!");
      break;
    case OrderWrite::Audited:
      text = QStringLiteral("订单〖") + order + QStringLiteral("〗已审核过,不能重复审核,如果要重新审核,请先取消审核!");
      break;
    // report_order_gone shows its own message and rebuilds the tree, so the common message below
    // is left out.
    case OrderWrite::Missing: return report_order_gone(order);
    default:
      order_write_failed(QStringLiteral("订单[") + order + QStringLiteral("]审核失败,请重试!"),
                         platform::kIconInformation, core::kTipTitleAscii,
                         QStringLiteral("订单[") + order + QStringLiteral("]"));
      return;
  }
  platform::desktop().message(text, platform::kIconInformation, core::kTipTitleAscii, window());
  // The reload brings in the auditor, the audit time and the colours of an audited order; the
  // other outcomes changed nothing.
  if (audited.status == OrderWrite::Done) load_order_lines();
}

// Mirrors audit_order, with one more refusal: a user who neither made the order nor is the
// administrator is told who made it.
void PurchasePage::cancel_order_audit() {
  if (history_depth() != 4) {
    platform::desktop().message(QStringLiteral("请在左侧树形表中选择你要取消审核的订单名称！"), platform::kIconWarning,
                                core::kTipTitle, window());
    return;
  }
  const QString order = current_node_caption();
  if (高级表格_试剂采购->row_count() < 2) {
    platform::desktop().message(
        QStringLiteral("订单表中没有可取消审核的订单试剂信息,请在左侧列表中选择具体的订单名称信息!"),
        platform::kIconInformation, core::kTipTitleAscii, window());
    return;
  }
  const WriteOutcome cancelled = purchasing::cancel_order_audit(frame_.database(), order, current_actor());
  QString text;
  switch (cancelled.status) {
    case OrderWrite::Done:
      text = QStringLiteral("订单[") + order + QStringLiteral("]取消审核成功,取消审核后可修改订单信息!");
      break;
    case OrderWrite::NotAudited:
      text = QStringLiteral("订单[") + order + QStringLiteral("]为未审核订单,不能执行取消审核操作!");
      break;
    case OrderWrite::NotCreator:
      text = QStringLiteral("订单〖") + order + QStringLiteral("〗由[ ") + cancelled.creator +
             QStringLiteral(" ]生成,只有[ 管理员 ]或者[ 本人 ]才能取消审核!");
      break;
    case OrderWrite::Missing: return report_order_gone(order);
    default:
      order_write_failed(QStringLiteral("订单[") + order + QStringLiteral("]取消审核失败,请重试!"),
                         platform::kIconInformation, core::kTipTitleAscii,
                         QStringLiteral("订单[") + order + QStringLiteral("]"));
      return;
  }
  platform::desktop().message(text, platform::kIconInformation, core::kTipTitleAscii, window());
  if (cancelled.status == OrderWrite::Done) load_order_lines();
}

// Called when a write finds the order missing. The lines and the tree still show it, so both are
// emptied and the tree is read anew.
void PurchasePage::report_order_gone(const QString& order) {
  platform::desktop().message(QStringLiteral("订单[") + order + QStringLiteral("]已不存在，请重新选择订单！"),
                              platform::kIconInformation, core::kTipTitleAscii, window());
  高级表格_试剂采购->set_row_count(1);
  fill_order_history_tree();
}

// Deletes the selected order in three steps: check who may delete it, ask the user, then delete
// and rebuild the tree.
void PurchasePage::delete_order() {
  if (history_depth() != 4) {
    platform::desktop().message(QStringLiteral("请选择你要删除的订单号！"), platform::kIconInformation, core::kTipTitle,
                                window());
    return;
  }
  const QString order = current_node_caption();
  platform::Database& db = frame_.database();
  // Asked before the confirmation, so a user without the right is not made to confirm something
  // that would be refused.
  const WriteOutcome checked = check_stored_order(db, order, current_actor(), false);
  if (checked.status == OrderWrite::NotCreator) {
    platform::desktop().message(QStringLiteral("订单〖") + order + QStringLiteral("〗由[ ") + checked.creator +
                                    QStringLiteral(" ]生成,只有[ 管理员 ]或者[ 本人 ]才能删除试剂订单!"),
                                platform::kIconInformation, core::kTipTitleAscii, window());
    return;
  }
  if (platform::desktop().message(
          QStringLiteral("你确定要删除定单号为〖") + order + QStringLiteral("〗的试剂采购定单吗？"), platform::kYesNo,
          core::kTipTitle, window()) != platform::kAnswerYes)
    return;
  const WriteOutcome deleted = delete_stored_order(db, order, current_actor());
  if (deleted.status != OrderWrite::Done) {
    // The last argument is true because the order may be gone after all, in which case the tree
    // has to be rebuilt and not just the lines.
    order_write_failed(QStringLiteral("定单号为〖") + order + QStringLiteral("〗采购定单删除失败的！"),
                       platform::kIconError, core::kTipTitle, QStringLiteral("采购订单列表"), true);
    return;
  }
  platform::desktop().message(QStringLiteral("定单号为〖") + order + QStringLiteral("〗采购定单删除成功的！"),
                              platform::kIconInformation, core::kTipTitle, window());
  clear_listing();
  fill_order_history_tree();
}

}  // namespace purchasing
