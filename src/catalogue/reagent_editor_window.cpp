/*
 * Builds and runs the modal window in which reagents are listed, shown, added, changed and
 * deleted. The constructor makes the controls, connects them and only then loads data, because
 * choosing a tree group lists its reagents and choosing a row fills the boxes, both through
 * signals. Saves go the other way: the boxes are checked and gathered into one Reagent, which is
 * written before the list is brought up to date and other listeners are told. The add button's
 * caption doubles as the add state, and failed reads hold back the writing commands through one
 * gate.
 */
#include "catalogue/reagent_editor_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <memory>

#include "catalogue/barcode_print.h"
#include "catalogue/catalogue_events.h"
#include "catalogue/certificate_preview_window.h"
#include "catalogue/dialog_helpers.h"
#include "catalogue/lookup_data.h"
#include "catalogue/lookup_field_window.h"
#include "catalogue/pictures.h"
#include "catalogue/reagent_barcodes.h"
#include "catalogue/reagent_editor_parts.h"
#include "catalogue/window_checks.h"
#include "core/entry_limits.h"
#include "core/connection.h"
#include "core/installation.h"
#include "core/message_titles.h"
#include "core/page_helpers.h"
#include "core/permissions.h"
#include "core/write_failures.h"
#include "platform/barcode_control.h"
#include "platform/colours.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/cut_text_tips.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/key_hops.h"
#include "platform/pinyin.h"
#include "platform/texts.h"
#include "platform/tree.h"
#include "platform/window_drag.h"

namespace catalogue {

using namespace reagent_editor_parts;

namespace {

using platform::desktop;

// Must cover the detail fields and the command frame below them: the eighth row starts at 4 + 22 *
// 7 = 158 and ends at 178, and the frame runs from 184 to 232.
constexpr int kDetailHeight = 235;
// Holds the three radio buttons, the last of which ends at 72 + 24 = 96.
constexpr int kStatusFrameHeight = 110;
constexpr int kTreeWidth = 135;
constexpr int kSearchHeight = 30;
// Limits two numbers as well as the two picture paths; see fits_columns.
constexpr int kMaxPathLength = 200;
// Tests and limits: digits before and after the point that a box takes.
constexpr int kNumberDigits = 9;
constexpr int kLimitDecimals = 4;

using platform::make_frame;
using platform::named;

}  // namespace

// The window opens the database while it is constructed, so a failed connection ends here before
// anything is shown. True means only that the window ran, not that something was changed.
bool open_reagent_editor(QWidget* owner) {
  if (!core::check_right(core::rights::kReagentCatalogue, owner)) return false;
  ReagentEditorWindow window(owner);
  if (!window.connected()) return false;
  desktop().run_modal(window);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Construction

ReagentEditorWindow::ReagentEditorWindow(QWidget* owner) : platform::BandedDialog(owner) {
  setObjectName(QStringLiteral("ReagentEditorWindow"));
  set_title(QStringLiteral("试 剂 信 息 库"));
  setWindowTitle(QStringLiteral("试剂信息编辑"));
  build_controls();
  // Needs the buttons made by build_controls. These commands write or start a new reagent, so they
  // wait while a gated read has failed; closing, the search for expired certificates and the
  // barcode preview stay usable.
  write_gate_.guard({超级按钮_添加记录, 超级按钮_修改记录, 超级按钮_删除记录, 超级按钮_复制试剂信息, 超级按钮_设置试剂下限,
                     超级按钮_设置试剂上限, 超级按钮_一键取消上下限, 超级按钮_批量定义条码});
  resize(kDesignedWidth, kDesignedHeight);
  layout_band();
  // Handlers come before the first load: filling the tree chooses a group, and it is the connected
  // signal that lists its reagents and shows the first one.
  connect_handlers();
  reagent_editor_window_created();
}

ReagentEditorWindow::~ReagentEditorWindow() = default;

void ReagentEditorWindow::build_controls() {
  // Lets eventFilter see a double click on the title, which toggles the window's size.
  标签_中->installEventFilter(this);
  图形按钮_还原 = named(new QToolButton(this), QStringLiteral("图形按钮_还原"));
  图形按钮_还原->setText(QStringLiteral("□"));
  图形按钮_还原->setStyleSheet(QStringLiteral(
      "QToolButton { color: white; background: transparent; border: none; font-size: 15px; }"
      "QToolButton:hover { background: #5f9fdf; }"));
  // Without a focus policy a click leaves the focus in the field being edited.
  图形按钮_还原->setFocusPolicy(Qt::NoFocus);

  // Two names for the one frame that the base class made; the new object name therefore applies to
  // both.
  外形框_框架 = 外形框_界面;
  外形框_框架->setObjectName(QStringLiteral("外形框_框架"));

  树型框_试剂信息 = named(new platform::Tree(外形框_框架), QStringLiteral("树型框_试剂信息"));
  树型框_试剂信息->setHeaderHidden(true);
  // The order gives the picture numbers: fill_reagent_tree passes 0 and 1 for its group nodes,
  // closed folder first and open folder second.
  树型框_试剂信息->set_pictures({style()->standardIcon(QStyle::SP_DirClosedIcon),
                                 style()->standardIcon(QStyle::SP_DirOpenIcon)});
  {
    // The chosen group stays drawn as chosen while another control has the focus.
    QPalette p = 树型框_试剂信息->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    树型框_试剂信息->setPalette(p);
  }

  外形框_显示控制 = make_frame(外形框_框架, QStringLiteral("外形框_显示控制"));
  单选框_所有试剂 = named(new QRadioButton(QStringLiteral("显示所有试剂"), 外形框_显示控制),
                          QStringLiteral("单选框_所有试剂"));
  单选框_非停用试剂 = named(new QRadioButton(QStringLiteral("仅显示在用试剂"), 外形框_显示控制),
                            QStringLiteral("单选框_非停用试剂"));
  单选框_停用试剂 = named(new QRadioButton(QStringLiteral("仅显示停用试剂"), 外形框_显示控制),
                          QStringLiteral("单选框_停用试剂"));
  // Matches the query built for the first list, which takes each status unless one of the other
  // two buttons is checked.
  单选框_所有试剂->setChecked(true);
  单选框_所有试剂->setGeometry(10, 12, 118, 24);
  单选框_非停用试剂->setGeometry(10, 42, 118, 24);
  单选框_停用试剂->setGeometry(10, 72, 118, 24);

  外形框_检索 = make_frame(外形框_框架, QStringLiteral("外形框_检索"));
  标签13 = named(new QLabel(QStringLiteral("智能检索"), 外形框_检索), QStringLiteral("标签13"));
  标签13->setGeometry(6, 5, 56, 20);
  编辑框_拼音检索 = named(new QLineEdit(外形框_检索), QStringLiteral("编辑框_拼音检索"));
  编辑框_拼音检索->setGeometry(64, 4, 170, 22);
  标签_查询信息显示 = named(new QLabel(外形框_检索), QStringLiteral("标签_查询信息显示"));
  标签_查询信息显示->setGeometry(244, 5, 600, 20);

  高级表格_试剂信息 = named(new platform::Grid(外形框_框架), QStringLiteral("高级表格_试剂信息"));

  外形框_试剂信息输入 = make_frame(外形框_框架, QStringLiteral("外形框_试剂信息输入"));
  build_detail_fields();
  build_command_buttons();
}

// Lays the fields out in two columns of eight rows, with the barcode and pictures to their right.
// The x values derive from each other: bx = 58 + 168 + 24 = 250, bfx = 304 and px = 498, so a
// change of fw moves everything beyond the first column.
void ReagentEditorWindow::build_detail_fields() {
  QWidget* f = 外形框_试剂信息输入;
  // Rows are 22 apart and the boxes 20 high, which leaves a gap of 2; row 3 starts at 4 + 66 = 70.
  auto row_y = [](int row) { return 4 + 22 * row; };
  auto label = [f](const QString& text, int x, int y) {
    auto* l = new QLabel(text, f);
    l->setGeometry(x, y, 52, 20);
    return l;
  };
  auto line = [f](const QString& name, int x, int y, int w) {
    auto* e = named(new QLineEdit(f), name);
    e->setGeometry(x, y, w, 20);
    return e;
  };
  auto combo = [f](const QString& name, int x, int y, int w, bool editable) {
    auto* c = named(new platform::ComboBox(f, editable), name);
    c->setGeometry(x, y, w, 20);
    return c;
  };
  auto star = [f](const QString& name, int x, int y) {
    auto* b = named(new QPushButton(QStringLiteral("*"), f), name);
    b->setGeometry(x, y, 18, 20);
    // A click on the star leaves the focus in its list box, so text being typed there does not
    // raise the offer to add it before the list opens.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  // The boxes are wide enough for an approval number and the start of a long name.
  constexpr int ax = 4, afx = 58, fw = 168, bx = afx + fw + 24, bfx = bx + 54;
  // The barcode and the certificates' pictures to the right of the boxes.
  constexpr int px = bfx + fw + 26;

  label(QStringLiteral("试剂名称"), ax, row_y(0));
  编辑框_试剂名称 = line(QStringLiteral("编辑框_试剂名称"), afx, row_y(0), fw);
  label(QStringLiteral("拼音代码"), bx, row_y(0));
  编辑框_拼音代码 = line(QStringLiteral("编辑框_拼音代码"), bfx, row_y(0), fw);

  label(QStringLiteral("试剂规格"), ax, row_y(1));
  编辑框_试题规格 = line(QStringLiteral("编辑框_试题规格"), afx, row_y(1), fw);
  label(QStringLiteral("条 形 码"), bx, row_y(1));
  // Shares its column with the check box: 140 wide, then a gap of 2, then 26, which ends at the
  // same right edge as the other boxes.
  编辑框_条形码 = line(QStringLiteral("编辑框_条形码"), bfx, row_y(1), fw - 28);
  // The first 12 digits of an EAN-13 number; the 13th is shown in the read-only box beside it, and
  // stored_barcode_text joins the two.
  编辑框_条形码->setMaxLength(12);
  编辑框_校验 = line(QStringLiteral("编辑框_校验"), bfx + fw - 26, row_y(1), 26);
  编辑框_校验->setText(QStringLiteral("*"));
  编辑框_校验->setReadOnly(true);
  编辑框_校验->setFocusPolicy(Qt::NoFocus);

  label(QStringLiteral("试剂单位"), ax, row_y(2));
  组合框_试剂单位 = combo(QStringLiteral("组合框_试剂单位"), afx, row_y(2), fw, true);
  超级按钮_打开试剂单位 = star(QStringLiteral("超级按钮_打开试剂单位"), afx + fw + 2, row_y(2));
  label(QStringLiteral("试剂组别"), bx, row_y(2));
  组合框_试剂组别 = combo(QStringLiteral("组合框_试剂组别"), bfx, row_y(2), fw, true);
  超级按钮_打开试剂组别 = star(QStringLiteral("超级按钮_打开试剂组别"), bfx + fw + 2, row_y(2));

  label(QStringLiteral("生产厂家"), ax, row_y(3));
  组合框_生产厂家 = combo(QStringLiteral("组合框_生产厂家"), afx, row_y(3), fw, true);
  超级按钮_打开供应商2 = star(QStringLiteral("超级按钮_打开供应商2"), afx + fw + 2, row_y(3));
  label(QStringLiteral("批准文号"), bx, row_y(3));
  编辑框_批准文号 = line(QStringLiteral("编辑框_批准文号"), bfx, row_y(3), fw);

  label(QStringLiteral("库存下限"), ax, row_y(4));
  编辑框_库存下限 = line(QStringLiteral("编辑框_库存下限"), afx, row_y(4), fw);
  label(QStringLiteral("库存上限"), bx, row_y(4));
  编辑框_库存上限 = line(QStringLiteral("编辑框_库存上限"), bfx, row_y(4), fw);

  label(QStringLiteral("可测次数"), ax, row_y(5));
  编辑框_可测人数 = line(QStringLiteral("编辑框_可测人数"), afx, row_y(5), 60);
  // A letter would be saved as 0; a minus stays typeable so that the save can refuse it.
  platform::accept_numbers(*编辑框_可测人数, kNumberDigits, 0, true);
  // The limits take up to four decimals, while the number of tests above takes none.
  platform::accept_numbers(*编辑框_库存下限, kNumberDigits, kLimitDecimals, true);
  platform::accept_numbers(*编辑框_库存上限, kNumberDigits, kLimitDecimals, true);
  标签_测试单位 = named(new QLabel(QStringLiteral("测试/"), f), QStringLiteral("标签_测试单位"));
  标签_测试单位->setGeometry(afx + 64, row_y(5), 84, 20);
  label(QStringLiteral("状态"), bx, row_y(5));
  组合框_是否停用 = combo(QStringLiteral("组合框_是否停用"), bfx, row_y(5), fw, false);
  // Index and value agree on purpose: show_reagent_details chooses by index, whereas
  // checked_fields stores the value as the text 0 or 1.
  组合框_是否停用->add_item(QStringLiteral("已停用"), 0);
  组合框_是否停用->add_item(QStringLiteral("使用中"), 1);

  label(QStringLiteral("注册证号"), ax, row_y(6));
  编辑框_注册证号 = line(QStringLiteral("编辑框_注册证号"), afx, row_y(6), fw);
  label(QStringLiteral("招标编码"), bx, row_y(6));
  编辑框_招标编码 = line(QStringLiteral("编辑框_招标编码"), bfx, row_y(6), fw);

  const QString table = QStringLiteral("试剂信息表");
  // Pairs each box with its column, which may differ from the label: the box labelled 试剂规格 belongs
  // to the column 规格. checked_fields names the same columns when it checks lengths again at a
  // save.
  for (const auto& [box, column] : {std::pair{编辑框_试剂名称, "试剂名称"},
                                    {编辑框_拼音代码, "拼音代码"},
                                    {编辑框_试题规格, "规格"},
                                    {编辑框_批准文号, "批准文号"},
                                    {编辑框_注册证号, "注册证号"},
                                    {编辑框_招标编码, "招标编码"}})
    core::limit_entry(box, table, QString::fromUtf8(column));
  core::limit_entry(组合框_试剂单位, table, QStringLiteral("单位"));
  core::limit_entry(组合框_试剂组别, table, QStringLiteral("组别"));
  // Taken from the maker table and not the reagent table, because a new name typed here is added
  // as a maker.
  core::limit_entry(组合框_生产厂家, QStringLiteral("厂商"), QStringLiteral("名称"));

  auto* expiry_label = label(QStringLiteral("注册证效期"), ax, row_y(7));
  // Five characters do not fit the helper's 52, so the label is widened to 64. The date box starts
  // 10 further right and is 10 narrower, which keeps its right edge in line.
  expiry_label->setGeometry(ax, row_y(7), 64, 20);
  日期框1 = named(new platform::DateBox(f), QStringLiteral("日期框1"));
  日期框1->setGeometry(afx + 10, row_y(7), fw - 10, 20);
  选择框1 = named(new QCheckBox(QStringLiteral("条码输出"), f), QStringLiteral("选择框1"));
  选择框1->setGeometry(bfx, row_y(7), fw, 20);

  画板1 = named(new BarcodePanel(f), QStringLiteral("画板1"));
  画板1->setFrameShape(QFrame::Box);
  画板1->setGeometry(px, 4, 230, 117);
  // A child of the panel, so it moves with it; its place inside is set later by
  // barcode_control_create.
  editor_barcode_control = named(new platform::BarcodeControl(画板1), QStringLiteral("editor_barcode_control"));

  auto* certificate_caption = new QLabel(QStringLiteral("医疗器械注册证"), f);
  certificate_caption->setGeometry(px + 236, 4, 116, 16);
  certificate_caption->setAlignment(Qt::AlignCenter);
  auto* form_caption = new QLabel(QStringLiteral("注册登记表"), f);
  form_caption->setGeometry(px + 355, 4, 116, 16);
  form_caption->setAlignment(Qt::AlignCenter);
  图片框_器械注册证 = named(new PictureBox(f), QStringLiteral("图片框_器械注册证"));
  图片框_器械注册证->setGeometry(px + 236, 22, 116, 170);
  图片框_注册证登记表 = named(new PictureBox(f), QStringLiteral("图片框_注册证登记表"));
  图片框_注册证登记表->setGeometry(px + 355, 22, 116, 170);
  auto* hint = new QLabel(QStringLiteral("单击左键预览；单击右键导入或清除图片。"), f);
  hint->setGeometry(px + 236, 196, 236, 34);
  hint->setWordWrap(true);

  // Each picture has its own menu, and its actions carry the slot, so that one import and one
  // clear method serve both pictures.
  注册证右键 = named(new QMenu(this), QStringLiteral("注册证右键"));
  注册证右键->addAction(QStringLiteral("加入注册照片"), this, [this] { import_certificate_picture(kCertificatePicture); })
      ->setObjectName(QStringLiteral("加入注册照片"));
  注册证右键->addAction(QStringLiteral("清除注册照片"), this, [this] { clear_certificate_picture(kCertificatePicture); })
      ->setObjectName(QStringLiteral("清除注册照片"));
  登记表右键 = named(new QMenu(this), QStringLiteral("登记表右键"));
  登记表右键->addAction(QStringLiteral("加入登记表照片"), this, [this] { import_certificate_picture(kRegisterFormPicture); })
      ->setObjectName(QStringLiteral("加入登记表照片"));
  登记表右键->addAction(QStringLiteral("清除登记表照片"), this, [this] { clear_certificate_picture(kRegisterFormPicture); })
      ->setObjectName(QStringLiteral("清除登记表照片"));
}

void ReagentEditorWindow::build_command_buttons() {
  外形框_操作 = make_frame(外形框_试剂信息输入, QStringLiteral("外形框_操作"));
  外形框_操作->setGeometry(4, 184, 644, 48);
  // Six buttons to a row: index 7 falls in column 1 of the second row, at x = 2 + 107 = 109 and y
  // = 2 + 23 = 25. Two rows end at 47 inside the frame's 48, so a thirteenth button would need a
  // higher frame.
  auto button = [this](const QString& name, const QString& caption, int index) {
    auto* b = named(new QPushButton(caption, 外形框_操作), name);
    b->setGeometry(2 + (index % 6) * 107, 2 + (index / 6) * 23, 105, 22);
    // In a dialog an auto-default button can be pressed by Enter from a text box, but Enter moves
    // to the next field here.
    b->setAutoDefault(false);
    return b;
  };
  超级按钮_添加记录 = button(QStringLiteral("超级按钮_添加记录"), kNewCaption, 0);
  超级按钮_修改记录 = button(QStringLiteral("超级按钮_修改记录"), QStringLiteral("修改记录"), 1);
  超级按钮_删除记录 = button(QStringLiteral("超级按钮_删除记录"), QStringLiteral("删除当前记录"), 2);
  超级按钮_复制试剂信息 = button(QStringLiteral("超级按钮_复制试剂信息"), QStringLiteral("复制试剂信息"), 3);
  超级按钮_检索过期证书 = button(QStringLiteral("超级按钮_检索过期证书"), QStringLiteral("检索过期证书"), 4);
  超级按钮_退出编辑 = button(QStringLiteral("超级按钮_退出编辑"), QStringLiteral("退出编辑窗口"), 5);
  超级按钮_设置试剂下限 = button(QStringLiteral("超级按钮_设置试剂下限"), QStringLiteral("设置所有下限"), 6);
  超级按钮_设置试剂上限 = button(QStringLiteral("超级按钮_设置试剂上限"), QStringLiteral("设置所有上限"), 7);
  超级按钮_一键取消上下限 = button(QStringLiteral("超级按钮_一键取消上下限"), QStringLiteral("一键取消上下限"), 8);
  超级按钮_批量定义条码 = button(QStringLiteral("超级按钮_批量定义条码"), QStringLiteral("批量定义条码"), 9);
  超级按钮_修复条码显示 = button(QStringLiteral("超级按钮_修复条码显示"), QStringLiteral("修复条码显示"), 10);
  超级按钮_打印当前条码 = button(QStringLiteral("超级按钮_打印当前条码"), QStringLiteral("打印当前条码"), 11);
}

void ReagentEditorWindow::connect_handlers() {
  connect(超级按钮_退出编辑, &QPushButton::clicked, this, &ReagentEditorWindow::close_reagent_editor);
  connect(图形按钮_还原, &QToolButton::clicked, this, &ReagentEditorWindow::toggle_reagent_editor_size);

  // Fires on each change of the text, so the list narrows while the user types.
  connect(编辑框_拼音检索, &QLineEdit::textChanged, this, &ReagentEditorWindow::search_reagents_by_text);
  // clicked comes once for a choice by the user; toggled would also come from the button losing
  // its check and list twice.
  for (QRadioButton* radio : {单选框_所有试剂, 单选框_非停用试剂, 单选框_停用试剂})
    connect(radio, &QRadioButton::clicked, this, &ReagentEditorWindow::list_reagents_by_status);
  connect(树型框_试剂信息, &platform::Tree::current_item_changed, this,
          &ReagentEditorWindow::list_reagents_of_tree_item);
  // Captions with longer counts can ask for more room, and the list beside the tree has to give it
  // up.
  connect(树型框_试剂信息, &platform::Tree::wanted_width_changed, this, &ReagentEditorWindow::layout_reagent_editor);
  // Reached by a click, by the keys and by select_cell in code alike, so selecting a row is enough
  // to load its reagent.
  connect(高级表格_试剂信息, &platform::Grid::current_cell_changed, this, &ReagentEditorWindow::show_picked_reagent);
  connect(高级表格_试剂信息, &platform::Grid::column_width_changed, this,
          &ReagentEditorWindow::save_reagent_grid_widths);

  connect(超级按钮_添加记录, &QPushButton::clicked, this, &ReagentEditorWindow::add_button_clicked);
  connect(超级按钮_修改记录, &QPushButton::clicked, this, &ReagentEditorWindow::modify_reagent);
  connect(超级按钮_删除记录, &QPushButton::clicked, this, &ReagentEditorWindow::delete_reagent);
  connect(超级按钮_复制试剂信息, &QPushButton::clicked, this, &ReagentEditorWindow::copy_reagent);
  connect(超级按钮_设置试剂下限, &QPushButton::clicked, this, &ReagentEditorWindow::set_all_lower_limits);
  connect(超级按钮_设置试剂上限, &QPushButton::clicked, this, &ReagentEditorWindow::set_all_upper_limits);
  connect(超级按钮_一键取消上下限, &QPushButton::clicked, this, &ReagentEditorWindow::clear_all_limits);
  connect(超级按钮_批量定义条码, &QPushButton::clicked, this, &ReagentEditorWindow::define_barcodes_in_batch);
  connect(超级按钮_修复条码显示, &QPushButton::clicked, this, &ReagentEditorWindow::repair_barcode_display);
  connect(超级按钮_打印当前条码, &QPushButton::clicked, this, &ReagentEditorWindow::print_current_barcode);
  connect(超级按钮_检索过期证书, &QPushButton::clicked, this, &ReagentEditorWindow::list_expired_certificates);
  connect(超级按钮_打开试剂单位, &QPushButton::clicked, this, &ReagentEditorWindow::open_unit_list);
  connect(超级按钮_打开试剂组别, &QPushButton::clicked, this, &ReagentEditorWindow::open_group_list);
  connect(超级按钮_打开供应商2, &QPushButton::clicked, this, &ReagentEditorWindow::open_maker_list);

  // Runs for text set in code as well, so loading or copying a reagent makes its pinyin code anew.
  // An edit of the name replaces a code changed by hand.
  connect(编辑框_试剂名称, &QLineEdit::textChanged, this, &ReagentEditorWindow::renew_reagent_pinyin);
  // A loaded reagent is told by the start of its name, code and maker.
  for (QLineEdit* box : {编辑框_试剂名称, 编辑框_拼音代码, 组合框_生产厂家->lineEdit()})
    platform::show_text_from_start(*box);
  // Also follows setText, so a loaded or newly made barcode is drawn without a further call.
  connect(编辑框_条形码, &QLineEdit::textChanged, this, &ReagentEditorWindow::draw_barcode_preview);

  connect(图片框_器械注册证, &PictureBox::left_pressed, this,
          [this] { preview_certificate_picture(kCertificatePicture); });
  connect(图片框_注册证登记表, &PictureBox::left_pressed, this,
          [this] { preview_certificate_picture(kRegisterFormPicture); });
  connect(图片框_器械注册证, &PictureBox::right_pressed, this,
          [this](const QPoint& at) { show_certificate_picture_menu(kCertificatePicture, at); });
  connect(图片框_注册证登记表, &PictureBox::right_pressed, this,
          [this](const QPoint& at) { show_certificate_picture_menu(kRegisterFormPicture, at); });

  // The signal can come from this window's own offer_new_maker or from elsewhere; reload_makers
  // keeps the shown maker either way.
  connect(&catalogue_events(), &CatalogueEvents::manufacturers_changed, this, &ReagentEditorWindow::reload_makers);
  // Other categories of lookup values have no box here, so their changes cause no reading.
  connect(&catalogue_events(), &CatalogueEvents::lookup_values_changed, this, [this](int category) {
    if (category == kReagentGroups || category == kUnits) reload_units_and_groups();
  });

  build_hops();
}

// Sets up how keys move between the fields. The highlighted fields are a list of their own: the
// search box is painted without being part of the hops, and the date box is a target that is not
// painted.
void ReagentEditorWindow::build_hops() {
  highlight_.set_fields({编辑框_条形码, 编辑框_库存上限, 编辑框_拼音检索, 编辑框_试剂名称, 编辑框_拼音代码, 编辑框_试题规格,
                        编辑框_批准文号, 编辑框_库存下限, 组合框_试剂单位, 组合框_试剂组别, 组合框_生产厂家,
                        组合框_是否停用, 编辑框_可测人数, 编辑框_注册证号, 编辑框_招标编码});
  using platform::KeyHop;
  constexpr int arrow = platform::kHopArrow;  // Enter stays in a combo box
  // A row gives the field, where it leads forward and back, and for a list box where a picked item
  // leads. The previous entries mirror the chain of next entries, so a field put in between needs
  // both neighbours changed. The status box has only a way back.
  std::vector<KeyHop> table = {
      {.field = 编辑框_试剂名称, .next = 编辑框_试题规格},
      {.field = 编辑框_试题规格, .next = 编辑框_条形码, .previous = 编辑框_试剂名称},
      {.field = 编辑框_条形码, .next = 组合框_试剂单位, .previous = 编辑框_试题规格},
      {.field = 组合框_试剂单位, .next = 组合框_试剂组别, .previous = 编辑框_条形码, .next_on = arrow,
       .picked = 组合框_试剂组别},
      {.field = 组合框_试剂组别, .next = 组合框_生产厂家, .previous = 组合框_试剂单位, .next_on = arrow,
       .picked = 组合框_生产厂家},
      {.field = 组合框_生产厂家, .next = 编辑框_可测人数, .previous = 组合框_试剂组别, .next_on = arrow,
       .picked = 编辑框_可测人数},
      {.field = 编辑框_可测人数, .next = 编辑框_库存下限, .previous = 组合框_生产厂家},
      {.field = 编辑框_库存下限, .next = 编辑框_库存上限, .previous = 编辑框_可测人数},
      {.field = 编辑框_库存上限, .next = 编辑框_批准文号, .previous = 编辑框_库存下限},
      {.field = 编辑框_批准文号, .next = 编辑框_注册证号, .previous = 编辑框_库存上限},
      {.field = 编辑框_注册证号, .next = 编辑框_招标编码, .previous = 编辑框_批准文号},
      {.field = 编辑框_招标编码, .next = 日期框1, .previous = 编辑框_注册证号},
      {.field = 组合框_是否停用, .previous = 编辑框_条形码, .next_on = arrow},
  };
  // The hops decide on the target, but the move goes through move_editor_focus so that the
  // highlight follows the focus.
  hops_ = std::make_unique<platform::KeyHops>(platform::HopAxis::Horizontal, std::move(table),
                                              [this](QWidget* target) { move_editor_focus(target); });
  hops_->set_combo_enter_stays(true);
  hops_->connect_picks(this);
  for (QWidget* widget : hops_->fields()) {
    widget->installEventFilter(this);
    if (auto* combo = qobject_cast<platform::ComboBox*>(widget); combo && combo->lineEdit()) {
      // Keys typed in an editable list box arrive at its inner line edit, so that is watched too,
      // and field_of_ leads eventFilter back to the box the hops know.
      combo->lineEdit()->installEventFilter(this);
      field_of_[combo->lineEdit()] = combo;
    }
  }
  // Double clicks insert the number templates.
  编辑框_批准文号->installEventFilter(this);
  // Both boxes are already watched as hop fields. Installing the same filter again does not double
  // it in Qt, so an event still arrives once.
  编辑框_注册证号->installEventFilter(this);
}

// ---------------------------------------------------------------------------------------------
// Created, closing, layout, keys

void ReagentEditorWindow::reagent_editor_window_created() {
  // Runs last in the constructor. The steps before the database is opened need no data, so they
  // are done even when the connection fails.
  editor_barcode_control->barcode_control_create(画板1, 3, 5, 210, 80);
  // Kept for the whole session of the window: start_new_reagent puts this date back for each new
  // reagent.
  default_certificate_expiry_ = desktop().now().date().addYears(2);
  日期框1->set_date(default_certificate_expiry_);
  // A failure leaves the lists empty, and open_reagent_editor then finds no connection and does
  // not show the window.
  if (!core::open_database_connection(外部数据库1, this)) return;
  if (core::help_reminders_on()) attach_reagent_editor_tips();
  // Boxes first, grid second, tree last: filling the tree lists a group and shows its first
  // reagent. Without filled boxes its unit and group would appear as missing from their lists, and
  // without columns the grid could not take the rows.
  fill_reagent_editor_combos();
  prepare_reagent_grid();
  fill_reagent_tree();
  // toggle_reagent_editor_size compares with exactly this text to tell the designed size from the
  // enlarged one.
  editor_window_state_ = QStringLiteral("原始");
}

void ReagentEditorWindow::close_reagent_editor() { close(); }

void ReagentEditorWindow::layout_band() {
  platform::BandedDialog::layout_band();
  if (!图形按钮_还原) return;  // the band is laid out before the controls exist
  // Sits directly to the left of the close button, 23 wide, and is raised so that the band does
  // not cover it.
  图形按钮_还原->setGeometry(width() - kCloseWidth - 23, 1, 23, 23);
  图形按钮_还原->raise();
  layout_reagent_editor();
}

// Divides the frame: the tree above the status frame on the left; search line, grid and detail
// panel on the right. Only tree and grid change height. At a frame height of 600 the tree gets 600
// - 110 - 5 = 485 and the grid 600 - 30 - 235 - 5 = 330, so the panel starts at 360.
void ReagentEditorWindow::layout_reagent_editor() {
  // Can be reached before the controls are made, and the detail panel is the last frame placed
  // here to be built.
  if (!外形框_试剂信息输入) return;
  const int f = 外形框_框架->height();
  const int fw = 外形框_框架->width();
  const int tree_height = std::max(f - kStatusFrameHeight - 5, 0);
  // The groups' counts show whole: the tree takes what its captions need from the list beside it.
  const int tree_width = 树型框_试剂信息->width_between(kTreeWidth, kTreeWidth + 40);
  树型框_试剂信息->setGeometry(3, 0, tree_width, tree_height);
  外形框_显示控制->setGeometry(3, tree_height, tree_width, kStatusFrameHeight);
  const int right_x = tree_width + 3;
  // Held at 0 or more, since a small window would otherwise give a negative width; the heights are
  // treated likewise.
  const int right_width = std::max(fw - tree_width - 5, 0);
  外形框_检索->setGeometry(right_x, 0, right_width, kSearchHeight);
  const int grid_height = std::max(f - kSearchHeight - kDetailHeight - 5, 0);
  高级表格_试剂信息->setGeometry(right_x, kSearchHeight, right_width, grid_height);
  外形框_试剂信息输入->setGeometry(right_x, kSearchHeight + grid_height, right_width, kDetailHeight);
}

// Sets the size itself rather than using the system's maximised state, and remembers in
// editor_window_state_ which of the two sizes is in force.
void ReagentEditorWindow::toggle_reagent_editor_size() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (editor_window_state_ == QStringLiteral("原始")) {
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, kDesignedWidth, kDesignedHeight);
    const QRect whole = screen ? screen->geometry() : work;
    // bottom() is the last usable pixel row, so the height is one more: a work area from 0 to 1039
    // gives 1040. The height stops at the work area and leaves a taskbar at the lower edge free,
    // while the width is the whole screen's.
    setGeometry(0, 0, whole.width(), work.bottom() + 1);
    editor_window_state_ = QStringLiteral("最大化");
  } else {
    place_on_screen({kDesignedWidth, kDesignedHeight + 1});
    editor_window_state_ = QStringLiteral("原始");
  }
  layout_reagent_editor();
}

void ReagentEditorWindow::reset_editor_field_colours() { highlight_.clear(); }

// A null target means there is nowhere to go, and both focus and highlight stay.
void ReagentEditorWindow::move_editor_focus(QWidget* target) {
  if (!target) return;
  // The date box is not painted: it only clears the others.
  highlight_.highlight(target);
  platform::KeyHops::default_arrival(target);
}

bool ReagentEditorWindow::handle_field_key(QWidget* field, int key) { return hops_->handle_key(field, key); }

// Serves three kinds of event: the title's double click, double clicks that insert a template, and
// the fields' keys and loss of focus. What is not used up here goes on to the base class.
bool ReagentEditorWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == 标签_中) {
    // Dragging the title moves the window (WindowDrag); a double click toggles the size.
    if (event->type() == QEvent::MouseButtonDblClick) {
      toggle_reagent_editor_size();
      // Swallowed, so that the base class does not take the same double click for its own
      // handling.
      return true;
    }
    return platform::BandedDialog::eventFilter(watched, event);
  }

  QWidget* field = nullptr;
  // A line edit inside a list box stands for that box. hops_ is tested because the filter is
  // already installed on the title before build_hops has run.
  if (const auto it = field_of_.find(watched); it != field_of_.end()) field = it->second;
  else if (hops_ && hops_->has(static_cast<QWidget*>(watched))) field = static_cast<QWidget*>(watched);

  // The event is not used up, so the box still gets its usual double click after the template has
  // been put in.
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == 编辑框_批准文号) fill_approval_number_template();
    if (watched == 编辑框_注册证号) fill_registration_number_template();
  }
  if (field && event->type() == QEvent::KeyPress) {
    // A key that moved the focus must not reach the box as well; other keys fall through and are
    // typed.
    if (handle_field_key(field, static_cast<QKeyEvent*>(event)->key())) return true;
  }
  // Counts only for the field itself, not for the line edit inside it, so one departure does not
  // ask twice.
  if (field && watched == field && event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // The combo's own list and a switch to another window are no leaving of the box.
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
      if (auto* combo = qobject_cast<platform::ComboBox*>(field); combo && combo->isEditable())
        combo_focus_lost(combo);
    }
  }
  return platform::BandedDialog::eventFilter(watched, event);
}

void ReagentEditorWindow::combo_focus_lost(platform::ComboBox* combo) {
  // The focus may only have moved between the box and its own line edit.
  QWidget* now = QApplication::focusWidget();
  // No focus widget at all counts as having left the box.
  if (now && (now == combo || combo->isAncestorOf(now))) return;
  // The offers return at once when an item is chosen or the box is empty, so leaving a box in its
  // usual state costs nothing. The status box is not editable and does not come here.
  if (combo == 组合框_试剂单位) offer_new_unit();
  else if (combo == 组合框_试剂组别) offer_new_group();
  else if (combo == 组合框_生产厂家) offer_new_maker();
}

// Called only when help reminders are on, and after the controls exist, as the list holds their
// pointers.
void ReagentEditorWindow::attach_reagent_editor_tips() {
  const QList<QPair<QWidget*, QString>> tips = {
      {编辑框_试剂名称, QStringLiteral("请输入试剂名称，最好使用试剂的简称（如总蛋白输入\"TP\"）。\n回车键或右方向键移到下一项，左方向键回到上一项。")},
      {编辑框_拼音代码, QStringLiteral("拼音代码由软件按试剂名称自动生成，也可以修改；入库时的拼音检索按它查找试剂。")},
      {编辑框_条形码, QStringLiteral("1、条形码在新增试剂时自动生成，你也可以自定义，自定义输入时请输入12位条码，前七位是：9625168，右侧校验码自动生成；\n\n2、软件目前只支持EAN-13格式条码信息，如果条码格式不对有可能出现扫描枪无法识别条码现象。")},
      {编辑框_校验, QStringLiteral("校验码无需输入，软件按左侧的12位条码信息自动生成，如果左侧条码信息不足12位将无法生成检验码。")},
      {编辑框_库存上限, QStringLiteral("库存上限是指，当你的库存超过你设置的值时，软件在启动时会弹出窗口提醒你该试剂库存超量，数值必须为整数。如：当你设置上限为10时，库存量11时软件将会提示。")},
      {编辑框_库存下限, QStringLiteral("库存下限是指，当你的库存低于你设置的值时，软件在启动时会弹出窗口提醒你该试剂库存不足，数值必须为整数。如：当你设置下限为10时，库存量9时软件将会提示。")},
      {编辑框_可测人数, QStringLiteral("一个包装可测试的次数，按体检人数生成采购订单时使用；可测次数为0的试剂不能关联到体检模块。")},
      {编辑框_试题规格, QStringLiteral("请按试剂说明书填写试剂规格。")},
      {编辑框_批准文号, QStringLiteral("可选项，按试剂说明书填写；双击插入批准文号模板。")},
      {编辑框_注册证号, QStringLiteral("可选项，按试剂说明书填写；双击插入注册证号模板。")},
      {编辑框_拼音检索, QStringLiteral("输入拼音代码，符合的试剂立即列出，代码的一部分也能找到试剂。")},
      {组合框_试剂单位, QStringLiteral("从列表中选择单位，或输入新的单位，也可以单击\"*\"按钮维护单位列表。")},
      {组合框_试剂组别, QStringLiteral("从列表中选择组别，或输入新的组别，也可以单击\"*\"按钮维护组别列表。")},
      {组合框_生产厂家, QStringLiteral("从列表中选择生产厂家，或输入新的厂家，也可以单击\"*\"按钮维护厂家资料。")},
      {组合框_是否停用, QStringLiteral("要停用一种试剂，请在列表中选中它，选择\"已停用\"后保存；停用的试剂入库时不再列出。")},
      {单选框_所有试剂, QStringLiteral("检索所有试剂。")},
      {单选框_停用试剂, QStringLiteral("只检索已停用的试剂。")},
      {单选框_非停用试剂, QStringLiteral("只检索使用中的试剂。")},
      {超级按钮_退出编辑, QStringLiteral("关闭试剂信息编辑窗口。")},
      {超级按钮_删除记录, QStringLiteral("删除列表中选中的试剂；已经使用过的试剂不能删除。")},
      {超级按钮_修改记录, QStringLiteral("保存对选中试剂所做的修改。")},
      {超级按钮_添加记录, QStringLiteral("单击\"新增记录\"后按钮变为\"保存新增\"，在上方填写新试剂的信息，再单击\"保存新增\"保存并在列表中显示。")},
      {超级按钮_复制试剂信息, QStringLiteral("以选中的试剂为模板新增试剂：名称前加\"复制的 \"，拼音代码因此以\"FZD\"开头。")},
      {超级按钮_一键取消上下限, QStringLiteral("确认后把列表中所有试剂的上下限设为0。")},
      {超级按钮_设置试剂上限, QStringLiteral("输入一个值，设为列表中所有试剂的库存上限。")},
      {超级按钮_设置试剂下限, QStringLiteral("输入一个值，设为列表中所有试剂的库存下限。")},
      {超级按钮_批量定义条码, QStringLiteral("为列表中的所有试剂重新生成条码。")},
      {超级按钮_修复条码显示, QStringLiteral("条码预览显示不正常时单击，重新绘制条码预览。")},
      {选择框1, QStringLiteral("选中时，该试剂在条码打印页中默认选中打印。")},
  };
  for (const auto& [widget, text] : tips) widget->setToolTip(text);
}

// ---------------------------------------------------------------------------------------------
// Editing

bool ReagentEditorWindow::in_add_state() const { return 超级按钮_添加记录->text() == kSaveNewCaption; }

// The 12 digits and the check digit make the 13 characters that are stored and compared; the
// barcode box alone is never the whole number.
QString ReagentEditorWindow::stored_barcode_text() const { return 编辑框_条形码->text() + 编辑框_校验->text(); }

// Turns the boxes into a Reagent, or shows one message and returns nothing; it writes nothing
// itself. The checks run from required fields over lengths to the barcode, and the first refusal
// ends them. An id of 0 means a new reagent, and barcode_changed may be null when the caller does
// not need it.
std::optional<Reagent> ReagentEditorWindow::checked_fields(qint64 id, bool* barcode_changed) {
  // Returns nullopt so that a check can report and leave in one return statement.
  auto refuse = [this](const QString& text, int icon, const QString& title, QWidget* focus = nullptr) {
    desktop().message(text, icon, title, this);
    if (focus) {
      focus->setFocus();
      // Opens the list at once, since a refused list box needs an item chosen.
      if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->isVisible()) combo->showPopup();
    }
    return std::nullopt;
  };
  ReagentFields fields;
  fields.name = 编辑框_试剂名称->text();
  fields.spec = 编辑框_试题规格->text();
  // Asks for a chosen item, not for text: a unit typed but not added to the list counts as
  // missing. Group and maker are treated alike.
  fields.unit_chosen = chosen_index(组合框_试剂单位) >= 0;
  fields.tests_text = 编辑框_可测人数->text();
  fields.group_chosen = chosen_index(组合框_试剂组别) >= 0;
  fields.maker_chosen = chosen_index(组合框_生产厂家) >= 0;
  fields.upper_limit_text = 编辑框_库存上限->text();
  fields.lower_limit_text = 编辑框_库存下限->text();
  if (const auto refusal = validate_reagent_fields(fields)) {
    // Indexed by the refusal's field number, so the order must match ReagentField, and a field
    // added there needs a place here. The null in front means that no box takes the focus.
    QWidget* const focus[] = {nullptr, 组合框_试剂单位, 组合框_试剂组别, 组合框_生产厂家};  // by ReagentField
    return refuse(refusal->text, refusal->icon, refusal->title, focus[int(refusal->field)]);
  }
  const QString table = QStringLiteral("试剂信息表");
  // Checked apart from the other texts, so that its refusal can send the focus back to the name
  // box.
  if (auto refusal = core::refused_name(table, {QStringLiteral("试剂名称"), QStringLiteral("试剂名称"), fields.name}))
    return refuse(*refusal, platform::kIconWarning, kTipTitle, 编辑框_试剂名称);
  // Each entry holds the label for the message, the column that sets the limit, and the text.
  if (auto refusal = core::too_long_entry(
          table, {{QStringLiteral("拼音代码"), QStringLiteral("拼音代码"), 编辑框_拼音代码->text()},
                  {QStringLiteral("试剂规格"), QStringLiteral("规格"), fields.spec},
                  {QStringLiteral("批准文号"), QStringLiteral("批准文号"), 编辑框_批准文号->text()},
                  {QStringLiteral("注册证号"), QStringLiteral("注册证号"), 编辑框_注册证号->text()},
                  {QStringLiteral("招标编码"), QStringLiteral("招标编码"), 编辑框_招标编码->text()}}))
    return refuse(*refusal, platform::kIconWarning, kTipTitle);
  const double upper = platform::to_number(fields.upper_limit_text);
  const double lower = platform::to_number(fields.lower_limit_text);

  // A new reagent always stores its barcode; a shown one only when the box was changed.
  const bool changed = id == 0 || 编辑框_条形码->text() != shown_barcode_;
  // Reported before the check for duplicates, so the caller's flag is set even if that check
  // refuses the save.
  if (barcode_changed) *barcode_changed = changed;
  // An unchanged barcode is not looked up, so editing other fields costs no query. For a changed
  // one the reagent's own id is left out of the search, or it would collide with itself.
  if (changed && reagent_barcode_in_use(id))
    return refuse(QStringLiteral("条码〖") + 编辑框_条形码->text() + QStringLiteral("〗已被使用,请重新输入!"),
                  platform::kIconInformation, kTipTitleAscii);

  Reagent r;
  r.id = id;
  r.name = 编辑框_试剂名称->text();
  r.pinyin = 编辑框_拼音代码->text();
  r.spec = 编辑框_试题规格->text();
  r.unit = chosen_unit();
  r.group = chosen_group();
  r.maker_id = chosen_maker_id();
  // The maker check above has passed, so an item is chosen here and the index is valid.
  r.maker_name = 组合框_生产厂家->item_text(chosen_index(组合框_生产厂家));
  r.approval_number = 编辑框_批准文号->text();
  r.barcode = stored_barcode_text();
  r.status = QString::number(组合框_是否停用->current_value());
  r.lower_limit = lower;
  r.upper_limit = upper;
  r.tests = static_cast<qint64>(platform::to_number(编辑框_可测人数->text()));
  r.label_print = 选择框1->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  // Paths have no box to be read from; the members hold what was loaded, imported or cleared last.
  r.certificate_path = certificate_picture_path_;
  r.form_path = register_form_picture_path_;
  r.certificate_expiry = 日期框1->date();
  r.registration_number = 编辑框_注册证号->text();
  r.tender_code = 编辑框_招标编码->text();
  return r;
}

bool ReagentEditorWindow::reagent_barcode_in_use(qint64 except_id) {
  // Nothing to look up in an empty box: the stored text would then consist only of what the check
  // box shows.
  if (编辑框_条形码->text().isEmpty()) return false;
  // A count that cannot be read is no proof that the number is free.
  return barcode_in_use(外部数据库1, stored_barcode_text(), except_id) != std::optional<bool>(false);
}

// Texts that the stored columns cannot hold make the save fail as a failed write would.
static bool fits_columns(const Reagent& r) {
  // Up to 200 characters pass and 201 fail. The callers then make up a TooLong result without
  // touching the database, and say_write_failure shows just the plain failure text for it.
  return r.certificate_path.size() <= kMaxPathLength && r.form_path.size() <= kMaxPathLength &&
         r.registration_number.size() <= kMaxPathLength && r.tender_code.size() <= kMaxPathLength;
}

// One button does both: the first click empties the fields and turns the caption to saving, the
// next one saves.
void ReagentEditorWindow::add_button_clicked() {
  if (in_add_state()) save_new_reagent();
  else start_new_reagent();
}

// Unit and maker are not cleared, so they carry over from the reagent shown before, which helps
// when several of one maker are entered in a row.
void ReagentEditorWindow::start_new_reagent() {
  if (!connected()) return;
  // From here in_add_state is true. modify_reagent then refuses to work until the reagent is saved
  // or another row is picked.
  超级按钮_添加记录->setText(kSaveNewCaption);
  编辑框_试剂名称->clear();
  编辑框_试题规格->clear();
  编辑框_批准文号->clear();
  编辑框_注册证号->clear();
  编辑框_招标编码->clear();
  编辑框_可测人数->clear();
  编辑框_库存下限->setText(QStringLiteral("0"));
  编辑框_库存上限->setText(QStringLiteral("0"));
  // Index 1 is 使用中, so a new reagent starts in use.
  组合框_是否停用->set_current_index(1);
  选择框1->setChecked(true);
  日期框1->set_date(default_certificate_expiry_);
  // Empties the held path along with the picture; otherwise the new reagent would be saved with
  // the earlier one's files.
  clear_certificate_picture(kCertificatePicture);
  clear_certificate_picture(kRegisterFormPicture);
  // With a group node chosen the new reagent starts in that group. Under the root node the box
  // keeps the group it had.
  const int item = 树型框_试剂信息->current_item();
  if (item >= 0 && 树型框_试剂信息->item_depth(item) > 1) {
    const int index = exact_index(组合框_试剂组别, tree_group_name(item));
    if (index >= 0) 组合框_试剂组别->set_current_index(index);
  }
  编辑框_条形码->setText(new_reagent_barcode(外部数据库1));
  reset_editor_field_colours();
  编辑框_试剂名称->setFocus();
  platform::set_entry_background(*编辑框_试剂名称, platform::kEntryHighlight);
}

// Checks, writes, then shows the result. The fields stay as typed when anything before the success
// message ends the save, so the user can correct them and try again.
void ReagentEditorWindow::save_new_reagent() {
  auto fields = checked_fields(0, nullptr);
  if (!fields) return;
  const QString name = fields->name;
  const platform::WriteResult added =
      fits_columns(*fields) ? add_reagent(外部数据库1, *fields) : platform::WriteResult{platform::WriteStatus::TooLong};
  // The key is taken only from a successful write, so a failure of whatever kind ends up as 0
  // below.
  const qint64 id = added.ok() ? added.key : 0;
  // Handled before the general failure, because it carries its own text and calls for the list
  // boxes to be read again.
  if (added.status == platform::WriteStatus::Deleted) return say_row_deleted(added.refusal);
  if (id <= 0) {
    say_write_failure(added.status, QStringLiteral("试剂〖") + name + QStringLiteral("〗添加失败！"), platform::kIconError,
                      kTipTitle);
    return;  // the add state stays
  }
  desktop().message(QStringLiteral("试剂〖") + name + QStringLiteral("〗添加成功！"), platform::kIconInformation, kTipTitle,
                    this);
  emit catalogue_events().reagents_changed();
  show_added_reagent(id, fields->group);
  // Selecting the new row has already done this, but a search text or status filter can keep the
  // reagent out of the list, and then no row is selected.
  超级按钮_添加记录->setText(kNewCaption);
}

// Starts at 1 to pass over the root, whose caption is no group, and gives -1 for a group without a
// node.
int ReagentEditorWindow::tree_item_of_group(const QString& group) const {
  for (int i = 1; i < 树型框_试剂信息->count_items(); ++i)
    if (树型框_试剂信息->item_depth(i) > 1 && tree_group_name(i) == group) return i;
  return -1;
}

void ReagentEditorWindow::show_added_reagent(qint64 id, const QString& group) {
  platform::Tree& tree = *树型框_试剂信息;
  // A group that came after the tree was filled gets its node.
  if (tree_item_of_group(group) < 0) fill_reagent_tree();
  else refresh_tree_counts();
  // The list is read again under the node that holds the new reagent, so that it and its
  // caption's count match: the node shown when it holds it, otherwise the reagent's group.
  const int current = tree.current_item();
  // The root at 0 lists each group, so it holds the new reagent as well. With 生化 chosen and a
  // reagent added to 免疫, holds is false and the choice moves to 免疫.
  const bool holds = current == 0 || (current > 0 && tree_group_name(current) == group);
  const int node = tree_item_of_group(group);
  // Setting the node lists through the signal, so relist_reagents is called only in the other
  // case, where the node stays and would send none.
  if (!holds && node >= 0)
    tree.set_current_item(node);  // lists the group
  else
    relist_reagents();
  platform::Grid& grid = *高级表格_试剂信息;
  // The row is found by id because a name may occur more than once. If a filter hides the reagent,
  // the loop ends without a selection.
  for (int row = 1; row < grid.row_count(); ++row)
    if (grid.cell_text(row, kIdColumn).toLongLong() == id) {
      grid.select_cell(row, 1);  // shows it and leaves the add state
      break;
    }
}

// The refusal text comes from the write itself. The boxes are read again so that they no longer
// offer what has gone.
void ReagentEditorWindow::say_row_deleted(const QString& refusal) {
  desktop().message(refusal, platform::kIconError, kTipTitle, this);
  fill_reagent_editor_combos();
}

void ReagentEditorWindow::say_write_failure(platform::WriteStatus status, const QString& failed, int icon,
                                            const QString& title) {
  // A refusal before the write began says only its own text: the database's state is an earlier
  // write's.
  if (status != platform::WriteStatus::WriteFailed) {
    desktop().message(failed, icon, title, this);
    return;
  }
  // Only a write that failed in the database gets this far, where the message can draw on the
  // connection's state.
  core::say_write_failure(外部数据库1, failed, icon, title, this, QStringLiteral("试剂信息库"));
  // The step handed over reads counts and list again, because after a lost answer the grid may no
  // longer match what was stored.
  read_again_->after_lost_answer(外部数据库1, [this] {
    refresh_tree_counts();
    relist_reagents();
  });
}

// The id comes from the current row and the contents from the boxes, so the two must belong to the
// same reagent. That is why the add state is turned away first and why delete_reagent leaves no
// current row.
void ReagentEditorWindow::modify_reagent() {
  if (in_add_state()) {
    desktop().message(QStringLiteral("你处于新增编辑状态，不能进行修改试剂信息操作，单击表项可以取消新增！"),
                      platform::kIconWarning, kTipTitle, this);
    return;
  }
  platform::Grid& grid = *高级表格_试剂信息;
  const int row = grid.current_row();
  if (row < 1) {
    desktop().message(QStringLiteral("请选择你要修改的试剂信息记录！"), platform::kIconWarning, kTipTitle, this);
    return;
  }
  bool barcode_changed = false;
  auto fields = checked_fields(grid.cell_text(row, kIdColumn).toLongLong(), &barcode_changed);
  if (!fields) return;
  // Read from the grid before the write, so the messages name the reagent as the user saw it
  // listed even when the name was changed.
  const QString listed_name = grid.cell_text(row, 1);
  const platform::WriteResult updated = fits_columns(*fields)
                                            ? update_reagent(外部数据库1, *fields, barcode_changed)
                                            : platform::WriteResult{platform::WriteStatus::TooLong};
  if (updated.status == platform::WriteStatus::Deleted) return say_row_deleted(updated.refusal);
  if (updated.ok()) {
    desktop().message(QStringLiteral("试剂名称为[") + listed_name + QStringLiteral("]信息修改成功！"),
                      platform::kIconInformation, kTipTitle, this);
    // Read back rather than copied from the boxes, so the row shows what was stored. Should that
    // read bring nothing, the write still stands and the row keeps its old texts.
    if (const auto stored = read_reagent(外部数据库1, fields->id)) {
      write_grid_row(row, *stored);
      // Without this, the next save would compare with the earlier number and take the barcode for
      // changed again.
      shown_barcode_ = stored->barcode.left(12);
    }
    emit catalogue_events().reagents_changed();
  } else {
    say_write_failure(updated.status, QStringLiteral("试剂名称为[") + listed_name + QStringLiteral("]信息修改失败！"),
                      platform::kIconError, kTipTitle);
  }
  超级按钮_添加记录->setText(kNewCaption);
}

// Works on the boxes alone and stores nothing: only the name, the barcode and the caption change,
// and the other fields, with their picture paths, serve as the template. TP becomes 复制的 TP, and
// the change of name renews the pinyin code. The next click on the add button saves it as a new
// reagent.
void ReagentEditorWindow::copy_reagent() {
  编辑框_试剂名称->setText(QStringLiteral("复制的 ") + 编辑框_试剂名称->text());
  超级按钮_添加记录->setText(kSaveNewCaption);
  // A barcode must be unique, so the copy can't keep the one it was made from; without a
  // connection the box is left empty.
  编辑框_条形码->setText(connected() ? new_reagent_barcode(外部数据库1) : QString());
}

// Acts on the grid's current row and not on the boxes, so edits that were not saved have no effect
// on what is deleted.
void ReagentEditorWindow::delete_reagent() {
  platform::Grid& grid = *高级表格_试剂信息;
  const int row = grid.current_row();
  if (row < 1) {
    desktop().message(QStringLiteral("请选择你要删除的试剂信息！"), platform::kIconWarning, kTipTitle, this);
    return;
  }
  const QString name = grid.cell_text(row, 1);
  if (desktop().message(QStringLiteral("你直的要删除〖") + name + QStringLiteral("〗试剂信息吗？"),
                        platform::kOkCancel | platform::kIconWarning, core::kDeleteTitle,
                        this) != platform::kAnswerOk)
    return;
  // InUse and Failed leave grid and tree untouched; only Deleted goes on to the steps below.
  switch (catalogue::delete_reagent(外部数据库1, grid.cell_text(row, kIdColumn).toLongLong(), name)) {
    case DeleteOutcome::InUse:
      desktop().message(QStringLiteral("〖") + name + QStringLiteral("〗的试剂信息已被使用,不能对期进行删除操作！"),
                        platform::kIconWarning, kTipTitle, this);
      return;
    case DeleteOutcome::Failed:
      say_write_failure(platform::WriteStatus::WriteFailed, QStringLiteral("〖") + name + QStringLiteral("〗删除失败！"),
                        platform::kIconError, kFriendlyTitle);
      return;
    case DeleteOutcome::Deleted:
      break;
  }
  desktop().message(QStringLiteral("〖") + name + QStringLiteral("〗删除成功！"), platform::kIconInformation,
                    kFriendlyTitle, this);
  // Taken out in place instead of listing again, which would select the first row and load another
  // reagent.
  grid.delete_row(row);
  // The fields still show the deleted reagent: no other row may take it over as current, or a
  // save would write the deleted reagent's fields over that row's reagent.
  grid.clear_current_cell();
  // The rows below the deleted one move up, so their numbers in column 0 would otherwise have a
  // gap.
  core::renumber_grid_rows(grid);
  refresh_tree_counts();
  emit catalogue_events().reagents_changed();
}

// Uses the name box as it stands, so an empty name gives the code of an empty text. The preview is
// redrawn with each change of the name.
void ReagentEditorWindow::renew_reagent_pinyin() {
  编辑框_拼音代码->setText(platform::make_pinyin_code(编辑框_试剂名称->text()).toUpper());
  draw_barcode_preview();
}

// Replaces whatever the box held; the user then writes over the X places.
void ReagentEditorWindow::fill_approval_number_template() {
  编辑框_批准文号->setText(QStringLiteral("X食药监械生产许[准]XXX号"));
}

void ReagentEditorWindow::fill_registration_number_template() {
  编辑框_注册证号->setText(QStringLiteral("X食药监械(准)字XXXX第XXX号"));
}

// ---------------------------------------------------------------------------------------------
// Pictures

PictureBox* ReagentEditorWindow::picture_box(PictureSlot slot) const {
  return slot == kCertificatePicture ? 图片框_器械注册证 : 图片框_注册证登记表;
}

// Returns a reference, so import and clear can change the member itself; picture_box chooses the
// matching box by the same test.
QString& ReagentEditorWindow::held_path(PictureSlot slot) {
  return slot == kCertificatePicture ? certificate_picture_path_ : register_form_picture_path_;
}

// Fills the box only. The held path is left to the caller, which show_reagent_details sets
// beforehand.
void ReagentEditorWindow::show_picture(PictureSlot slot, const QString& path) {
  picture_box(slot)->set_picture_bytes(read_picture_file(path));
}

void ReagentEditorWindow::show_certificate_picture_menu(PictureSlot slot, const QPoint& global_position) {
  (slot == kCertificatePicture ? 注册证右键 : 登记表右键)->popup(global_position);
}

void ReagentEditorWindow::import_certificate_picture(PictureSlot slot) {
  const QString path = desktop().open_file_name(QString(), picture_file_filter(), QString(), this);
  if (path.isEmpty()) return;  // the box and its held path stay as they were
  picture_box(slot)->set_picture_bytes(read_picture_file(path));
  // Held in the window until the next save of the reagent; picking another row before that
  // replaces it with the stored path.
  held_path(slot) = path;
}

// Clears picture and path together, as an emptied box with its path still held would be saved with
// the old file. The stored reagent changes only with a save.
void ReagentEditorWindow::clear_certificate_picture(PictureSlot slot) {
  picture_box(slot)->clear_picture();
  held_path(slot).clear();
}

void ReagentEditorWindow::preview_certificate_picture(PictureSlot slot) {
  PictureBox* box = picture_box(slot);
  // Asks the box and not the held path, so a path whose file gave no picture leads to the message
  // instead of an empty preview.
  if (!box->has_picture()) {
    desktop().message(slot == kCertificatePicture
                          ? QStringLiteral("没有可预览的图片信息，请单击右键导入照片后再预览！")
                          : QStringLiteral("没有可预览的图片信息，请导入照片后再预览！"),
                      platform::kIconError, kTipTitle, this);
    return;
  }
  // Hands over the bytes the box already holds, so the preview shows the same picture without
  // reading the file again. The title takes the name from its box, including an edit not yet
  // saved.
  show_certificate_preview(QStringLiteral("〖") + 编辑框_试剂名称->text() + QStringLiteral("〗") +
                               (slot == kCertificatePicture ? QStringLiteral("医疗器械注册证图片")
                                                            : QStringLiteral("医疗器械注册证登记表图片")),
                           box->picture_bytes());
}

}  // namespace catalogue
