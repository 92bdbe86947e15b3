/*
 * Shows one kind of partner as a tree beside entry fields, a state choice and four document
 * pictures with expiry dates, for adding, changing and deleting. Choosing a tree item loads its
 * row into the fields; add and modify gather the fields into a record, test it and pass it to the
 * data functions, whose status selects the message. After a successful change an event tells other
 * windows, and the tree is filled again, which selects the first partner. Picture paths are held
 * in an array beside the picture boxes, which receive only the bytes. A gate guarding the write
 * buttons is told how the list and partner readings went.
 */
#include "catalogue/partner_window.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "catalogue/catalogue_events.h"
#include "catalogue/certificate_preview_window.h"
#include "catalogue/dialog_helpers.h"
#include "catalogue/pictures.h"
#include "catalogue/window_checks.h"
#include "core/connection.h"
#include "core/entry_limits.h"
#include "core/installation.h"
#include "core/message_titles.h"
#include "core/permissions.h"
#include "core/read_failures.h"
#include "core/write_failures.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/pinyin.h"
#include "platform/tree.h"

namespace catalogue {

namespace {

// Both the narrowest tree and the share of the 669 pixel starting width that belongs to it; the
// window grows by what the tree takes beyond this.
constexpr int kTreeWidth = 200;

// Label and box together take 218 pixels, so the columns starting at 8 and 236 end at 226 and 454.
// The label gets no object name; only the box is returned.
QLineEdit* make_field(QWidget* parent, const QString& name, const QString& caption, int x, int y) {
  platform::make_label(parent, QString(), caption, {x, y, 66, 22});
  return platform::make_line_edit(parent, name, {x + 68, y, 150, 22});
}

// Captions above the four pictures, and the words of their preview titles.
const std::array<QString, kPartnerDocuments>& document_captions(PartnerMode mode) {
  // Entry i belongs to document i, in the same order as the record's paths and expiry dates.
  static const std::array<QString, kPartnerDocuments> suppliers = {
      QStringLiteral("组织机构代码"), QStringLiteral("企业法人营业执照"), QStringLiteral("税务登记证"),
      QStringLiteral("医疗器械经营许可证")};
  static const std::array<QString, kPartnerDocuments> makers = {QStringLiteral("组织机构代码"),
                                                                QStringLiteral("营业执照"),
                                                                QStringLiteral("生产许可证"),
                                                                QStringLiteral("经营许可证")};
  return mode == PartnerMode::Supplier ? suppliers : makers;
}

// Kept apart from the captions because the wording differs: a supplier's second document is
// 企业法人营业执照 above its picture but 法人营业执照图片资料 in the preview title.
const std::array<QString, kPartnerDocuments>& preview_words(PartnerMode mode) {
  static const std::array<QString, kPartnerDocuments> suppliers = {
      QStringLiteral("组织机构代码图片资料"), QStringLiteral("法人营业执照图片资料"),
      QStringLiteral("税务登记证图片资料"), QStringLiteral("医疗器械经营许可证图片资料")};
  static const std::array<QString, kPartnerDocuments> makers = {
      QStringLiteral("组织机构代码图片资料"), QStringLiteral("法人营业执照图片资料"),
      QStringLiteral("生产许可证图片资料"), QStringLiteral("经营许可证图片资料")};
  return mode == PartnerMode::Supplier ? suppliers : makers;
}

}  // namespace

// Each mode has its own right. A refusal returns before the window is constructed, and so before a
// connection is opened.
bool open_partner_window(QWidget* owner, PartnerMode mode) {
  if (!core::check_right(
          mode == PartnerMode::Supplier ? core::rights::kSuppliers : core::rights::kManufacturers, owner))
    return false;
  return show_partner_window(owner, mode);
}

bool show_partner_window(QWidget* owner, PartnerMode mode) {
  // The constructor already opens the connection and fills the tree, so connected() has its final
  // answer on the next line, and a window without a connection is never run. The owner's top-level
  // window becomes the parent, also when owner is a page inside it.
  PartnerWindow window(mode, owner ? owner->window() : nullptr);
  if (!window.connected()) return false;
  platform::desktop().run_modal(window);
  return true;
}

PartnerWindow::PartnerWindow(PartnerMode mode, QWidget* parent) : platform::BandedDialog(parent), mode_(mode) {
  build_controls();
  // Needs the buttons, so it follows build_controls(), and it precedes the first readings, whose
  // outcome is reported to this gate.
  write_gate_.guard({超级按钮_添加记录, 超级按钮_修改记录, 超级按钮_删除记录});
  resize(669, 496);
  layout_partner_window();
  // The window grows by what the tree needs to show the partners' names whole.
  connect(树型框1, &platform::Tree::wanted_width_changed, this,
          [this] { resize(669 + tree_width() - kTreeWidth, height()); });
  // Comes after the connection above, so that the names read by the first filling can already
  // widen the window.
  partner_window_created();
}

// Stays between 200 and 400. A wanted width of 260 makes the window 669 + 260 - 200 = 729 wide; a
// wanted 500 stops at 400, which gives 869.
int PartnerWindow::tree_width() const { return std::clamp(树型框1->wanted_width(), kTreeWidth, kTreeWidth + 200); }

// Creates the controls and connects them. The tree and the two frames get no geometry here, as
// theirs depends on the window's size and is left to layout_partner_window().
void PartnerWindow::build_controls() {
  QWidget* body = 外形框_界面;
  树型框1 = new platform::Tree(body);
  树型框1->setObjectName(QStringLiteral("树型框1"));

  外形框2 = new QFrame(body);
  外形框2->setObjectName(QStringLiteral("外形框2"));
  外形框2->setFrameShape(QFrame::StyledPanel);
  QWidget* f = 外形框2;
  编辑框_名称 = make_field(f, QStringLiteral("编辑框_名称"), QStringLiteral("商家简称："), 8, 10);
  编辑框_拼音 = make_field(f, QStringLiteral("编辑框_拼音"), QStringLiteral("拼音代码："), 8, 40);
  编辑框_联系电话 = make_field(f, QStringLiteral("编辑框_联系电话"), QStringLiteral("联系电话："), 8, 70);
  编辑框_通讯地址 = make_field(f, QStringLiteral("编辑框_通讯地址"), QStringLiteral("通讯地址："), 8, 100);
  编辑框_电子邮件 = make_field(f, QStringLiteral("编辑框_电子邮件"), QStringLiteral("电子邮件："), 8, 130);
  编辑框_全称 = make_field(f, QStringLiteral("编辑框_全称"), QStringLiteral("商家全称："), 236, 10);
  编辑框_联系人员 = make_field(f, QStringLiteral("编辑框_联系人员"), QStringLiteral("联系人员："), 236, 40);
  编辑框_传真 = make_field(f, QStringLiteral("编辑框_传真"), QStringLiteral("传真号码："), 236, 70);
  编辑框_邮编 = make_field(f, QStringLiteral("编辑框_邮编"), QStringLiteral("邮政编码："), 236, 100);
  编辑框_主页 = make_field(f, QStringLiteral("编辑框_主页"), QStringLiteral("官方主页："), 236, 130);
  auto* state_label = new QLabel(QStringLiteral("是否停用："), f);
  state_label->setGeometry(8, 166, 66, 22);
  组合框_使用状态 = new platform::ComboBox(f);
  组合框_使用状态->setObjectName(QStringLiteral("组合框_使用状态"));
  组合框_使用状态->setGeometry(76, 166, 150, 24);
  组合框_使用状态->add_item(kPartnerInUse);
  组合框_使用状态->add_item(kPartnerDisabled);
  // Index 0 is the in-use state because it was added first; a new entry thus starts as in use.
  组合框_使用状态->set_current_index(0);
  超级按钮_添加记录 = make_button(f, QStringLiteral("超级按钮_添加记录"), QStringLiteral("添加记录"), {20, 210, 90, 28});
  超级按钮_修改记录 = make_button(f, QStringLiteral("超级按钮_修改记录"), QStringLiteral("修改记录"), {130, 210, 90, 28});
  超级按钮_删除记录 = make_button(f, QStringLiteral("超级按钮_删除记录"), QStringLiteral("删除记录"), {240, 210, 90, 28});
  超级按钮_退出编辑 = make_button(f, QStringLiteral("超级按钮_退出编辑"), QStringLiteral("退出编辑"), {350, 210, 90, 28});

  外形框3 = new QFrame(body);
  外形框3->setObjectName(QStringLiteral("外形框3"));
  外形框3->setFrameShape(QFrame::StyledPanel);
  QWidget* d = 外形框3;
  // This list and the next three are indexed by document like the record's arrays, so their order
  // ties a control to its path and its expiry date.
  const QString label_names[] = {QStringLiteral("标签_组织机构"), QStringLiteral("标签_法人"), QStringLiteral("标签_税务"),
                                 QStringLiteral("标签_经营许可")};
  const QString box_names[] = {QStringLiteral("图片框_机构代码"), QStringLiteral("图片框_法人营业执业"),
                               QStringLiteral("图片框_税务登记证"), QStringLiteral("图片框_经营许可证")};
  const QString import_names[] = {QStringLiteral("按钮_导入照片组织"), QStringLiteral("按钮_导入照片企业法人"),
                                  QStringLiteral("按钮_导入照片税务"), QStringLiteral("按钮_导入照片许可证")};
  const QString clear_names[] = {QStringLiteral("按钮_清除照片机构"), QStringLiteral("按钮_清除照片法人"),
                                 QStringLiteral("按钮_清除照片税务"), QStringLiteral("按钮_清除照片许可证")};
  std::array<QPushButton*, kPartnerDocuments> imports{}, clears{}, clear_dates{};
  // Four columns 164 pixels apart, at x = 4, 168, 332 and 496. Each is 154 wide, so the last ends
  // at 650.
  for (int i = 0; i < kPartnerDocuments; ++i) {
    const int x = 4 + i * 164;
    auto* caption = new QLabel(document_captions(PartnerMode::Supplier)[i], d);
    caption->setObjectName(label_names[i]);
    caption->setAlignment(Qt::AlignCenter);
    caption->setGeometry(x, 4, 154, 18);
    caption_labels_[i] = caption;

    auto* box = new PictureBox(d);
    box->setObjectName(box_names[i]);
    box->setGeometry(x + 2, 24, 150, 95);
    box->setCursor(Qt::PointingHandCursor);
    picture_boxes_[i] = box;

    auto* expiry_label = new QLabel(QStringLiteral("效期:"), d);
    expiry_label->setGeometry(x, 124, 30, 22);
    auto* date = new platform::DateBox(d);
    date->setObjectName(QStringLiteral("日期框") + QString::number(i + 1));
    date->setGeometry(x + 30, 124, 100, 22);
    expiry_boxes_[i] = date;
    clear_dates[i] = make_button(d, QStringLiteral("按钮_清除效期") + QString::number(i + 1), QStringLiteral("×"),
                                 {x + 132, 124, 22, 22});
    clear_dates[i]->setToolTip(QStringLiteral("清除效期"));

    imports[i] = make_button(d, import_names[i], QStringLiteral("导入照片"), {x, 151, 74, 24});
    clears[i] = make_button(d, clear_names[i], QStringLiteral("清除照片"), {x + 80, 151, 74, 24});

    // The index is captured by value: the loop variable is gone by the time a signal arrives.
    connect(box, &PictureBox::left_pressed, this, [this, i] { preview_partner_picture(i); });
    connect(imports[i], &QPushButton::clicked, this, [this, i] { import_partner_picture(i); });
    connect(clears[i], &QPushButton::clicked, this, [this, i] { clear_partner_picture(i); });
    // Empties the box alone; the stored date stays until the partner is saved.
    connect(clear_dates[i], &QPushButton::clicked, this, [this, i] { expiry_boxes_[i]->set_no_date(); });
  }
  标签_预览提示 = new QLabel(QStringLiteral("单击图片预览大图"), d);
  标签_预览提示->setObjectName(QStringLiteral("标签_预览提示"));
  标签_预览提示->setGeometry(4, 177, 300, 16);

  // The named members point to the same controls as the arrays, which the loops use. They own
  // nothing: the controls belong to their parent frame.
  标签_组织机构 = caption_labels_[0];
  标签_法人 = caption_labels_[1];
  标签_税务 = caption_labels_[2];
  标签_经营许可 = caption_labels_[3];
  图片框_机构代码 = picture_boxes_[0];
  图片框_法人营业执业 = picture_boxes_[1];
  图片框_税务登记证 = picture_boxes_[2];
  图片框_经营许可证 = picture_boxes_[3];
  日期框1 = expiry_boxes_[0];
  日期框2 = expiry_boxes_[1];
  日期框3 = expiry_boxes_[2];
  日期框4 = expiry_boxes_[3];
  按钮_清除效期1 = clear_dates[0];
  按钮_清除效期2 = clear_dates[1];
  按钮_清除效期3 = clear_dates[2];
  按钮_清除效期4 = clear_dates[3];
  按钮_导入照片组织 = imports[0];
  按钮_导入照片企业法人 = imports[1];
  按钮_导入照片税务 = imports[2];
  按钮_导入照片许可证 = imports[3];
  按钮_清除照片机构 = clears[0];
  按钮_清除照片法人 = clears[1];
  按钮_清除照片税务 = clears[2];
  按钮_清除照片许可证 = clears[3];

  // Entry limits and the check before saving both draw on entry_boxes(), so a box added there is
  // covered by both.
  for (const EntryBox& e : entry_boxes()) core::limit_entry(e.box, partner_table(mode_), e.column);
  // fill_partner_tree() relies on this connection: it only selects an item, and the fields are
  // loaded from here.
  connect(树型框1, &platform::Tree::current_item_changed, this, [this] { load_partner(); });
  // textChanged also fires when code sets the name, unlike textEdited, so loading a partner and
  // clearing the fields pass through here as well.
  connect(编辑框_名称, &QLineEdit::textChanged, this, [this] { update_partner_pinyin(); });
  connect(超级按钮_添加记录, &QPushButton::clicked, this, [this] { add_partner(); });
  connect(超级按钮_修改记录, &QPushButton::clicked, this, [this] { modify_partner(); });
  connect(超级按钮_删除记录, &QPushButton::clicked, this, [this] { delete_partner(); });
  connect(超级按钮_退出编辑, &QPushButton::clicked, this, &QDialog::close);
}

// Runs once, at the end of the constructor. Without a connection it stops before the first query,
// and show_partner_window() then gives up the window.
void PartnerWindow::partner_window_created() {
  connected_ = core::open_database_connection(外部数据库1, this);
  if (!connected_) return;
  // Kept only when no partner gets loaded.
  reset_expiry_dates();
  set_title(partner_tag(mode_));
  fill_partner_tree();
  // Decided once per window, so a changed reminder setting shows only in a window opened later.
  if (core::help_reminders_on()) attach_partner_tips();
  // build_controls() gave the labels the suppliers' captions; here they get the mode's own, so a
  // manufacturer's third one becomes 生产许可证 instead of 税务登记证.
  for (int i = 0; i < kPartnerDocuments; ++i) caption_labels_[i]->setText(document_captions(mode_)[i]);
}

// The base class goes first because the layout of the controls reads the size of the body.
void PartnerWindow::layout_band() {
  platform::BandedDialog::layout_band();
  layout_partner_window();
}

void PartnerWindow::layout_partner_window() {
  if (!树型框1) return;  // the band is laid out before the controls exist
  const int body_width = 外形框_界面->width();
  const int body_height = 外形框_界面->height();
  // Leaves 469 pixels for the right frame and the margins as long as the tree keeps its 200. With
  // a wanted width of 300, a body of 669 gives the tree 200, and one of 769 gives it the full 300.
  const int tree = std::min(tree_width(), std::max(body_width - 469, kTreeWidth));
  树型框1->setGeometry(3, 1, tree, 250);
  // The lower bound of 0 keeps a very small body from giving a negative size.
  外形框2->setGeometry(3 + tree, 1, std::max(body_width - tree - 6, 0), 250);
  // Starts right below the upper parts, which end at 1 + 250 = 251, and takes the remaining height
  // except for 5 pixels at the bottom.
  外形框3->setGeometry(3, 251, std::max(body_width - 6, 0), std::max(body_height - 256, 0));
}

void PartnerWindow::fill_partner_tree() {
  platform::Tree& tree = *树型框1;
  tree.remove_all();
  // The root has number 0 and each partner its key as item number; current_partner_id() gets the
  // key back from there.
  const int root = tree.append_item(-1, partner_root_text(mode_), -1, -1, 0);
  bool read = false;
  for (const PartnerItem& item : list_partners(外部数据库1, mode_, &read))
    tree.append_item(root, item.caption(), -1, -1, static_cast<int>(item.id));
  tree.open_item(root);
  // The list is reported as "partners" and the shown record as "partner", so the two outcomes are
  // kept under separate names.
  if (!write_gate_.read(QStringLiteral("partners"), read)) core::report_read_failure(外部数据库1, this);
  // Item 0 is the root, so a count above 1 means there is a partner, and item 1 is the first of
  // them.
  if (tree.count_items() > 1) {
    tree.set_current_item(1);
  } else {
    clear_fields();  // nothing left to show: no deleted partner's fields or paths linger
    // With nothing to select, load_partner() does not run and cannot report; the outcome of an
    // earlier partner reading is replaced here instead.
    write_gate_.read(QStringLiteral("partner"), true);
  }
}

// Gives 0 when nothing is selected or when the item lies above the partners' level, as the root
// does. Callers take 0 as no partner chosen.
qint64 PartnerWindow::current_partner_id() const {
  const int index = 树型框1->current_item();
  if (index < 0 || 树型框1->item_depth(index) < 2) return 0;
  return 树型框1->item_number(index);
}

void PartnerWindow::clear_fields() {
  for (QLineEdit* e : {编辑框_名称, 编辑框_拼音, 编辑框_通讯地址, 编辑框_联系电话, 编辑框_传真, 编辑框_联系人员,
                       编辑框_邮编, 编辑框_电子邮件, 编辑框_主页, 编辑框_全称})
    e->clear();
  // Pictures and held paths go together: record_from_fields() saves the paths from the array, so
  // one left behind would be stored although no picture is shown.
  for (int i = 0; i < kPartnerDocuments; ++i) {
    picture_boxes_[i]->clear_picture();
    partner_picture_paths_[i].clear();
  }
  // A deleted partner's dates would otherwise be stored with the next one added.
  reset_expiry_dates();
}

// Proposes three years from the desktop's current day for all four documents; a leap day becomes
// the last of February. These are real entries, stored with a new partner unless changed or
// cleared.
void PartnerWindow::reset_expiry_dates() {
  const QDate default_expiry = platform::desktop().now().date().addYears(3);
  for (platform::DateBox* box : expiry_boxes_) box->set_date(default_expiry);
}

void PartnerWindow::load_partner() {
  const qint64 id = current_partner_id();
  // Choosing the root leaves the fields as they are, so entered texts are not lost by it.
  if (id == 0) return;
  bool read = false;
  const std::optional<PartnerRecord> r = read_partner(外部数据库1, mode_, id, &read);
  // Empty both when the reading failed and when the row is gone; read tells the two apart for the
  // gate and the failure message. The fields are cleared in either case, so the previous partner's
  // data does not stand under the new selection.
  if (!r) {
    clear_fields();
    // Blank fields are not the partner: saved now, they would overwrite it.
    if (!write_gate_.read(QStringLiteral("partner"), read)) core::report_read_failure(外部数据库1, this);
    return;
  }
  write_gate_.read(QStringLiteral("partner"), true);
  // The name first: its pinyin follow-up is then replaced by the stored code.
  编辑框_名称->setText(r->name);
  编辑框_拼音->setText(r->pinyin_code);
  编辑框_通讯地址->setText(r->address);
  编辑框_联系电话->setText(r->telephone);
  编辑框_传真->setText(r->fax);
  编辑框_联系人员->setText(r->contact);
  编辑框_邮编->setText(r->postcode);
  编辑框_电子邮件->setText(r->email);
  编辑框_主页->setText(r->home_page);
  编辑框_全称->setText(r->full_name);
  组合框_使用状态->select_text(r->state);
  for (int i = 0; i < kPartnerDocuments; ++i) {
    // The picture comes from the file at the stored path. The path is held whatever the reading
    // gives, so saving other fields does not drop it.
    picture_boxes_[i]->set_picture_bytes(read_picture_file(r->picture_paths[i]));
    partner_picture_paths_[i] = r->picture_paths[i];
    // A missing date must show as none and not as the three-year proposal, or the next save would
    // store a date nobody entered.
    if (r->expiry_dates[i])
      expiry_boxes_[i]->set_date(*r->expiry_dates[i]);
    else
      expiry_boxes_[i]->set_no_date();
  }
}

// Replaces the code at each change of the name, one typed by hand included, so a code of one's own
// has to be entered after the name.
void PartnerWindow::update_partner_pinyin() {
  编辑框_拼音->setText(platform::make_pinyin_code(编辑框_名称->text()).toUpper());
}

// Ties each box to its caption for messages and to its column for the length limit. The name has
// to stay first, because refuse_entered_texts() takes the front entry as the name.
std::vector<PartnerWindow::EntryBox> PartnerWindow::entry_boxes() const {
  return {{编辑框_名称, QStringLiteral("商家简称"), QStringLiteral("名称")},
          {编辑框_拼音, QStringLiteral("拼音代码"), QStringLiteral("拼音代码")},
          {编辑框_联系电话, QStringLiteral("联系电话"), QStringLiteral("电话")},
          {编辑框_通讯地址, QStringLiteral("通讯地址"), QStringLiteral("地址")},
          {编辑框_电子邮件, QStringLiteral("电子邮件"), QStringLiteral("电子邮件")},
          {编辑框_全称, QStringLiteral("商家全称"), QStringLiteral("全称")},
          {编辑框_联系人员, QStringLiteral("联系人员"), QStringLiteral("联系人")},
          {编辑框_传真, QStringLiteral("传真号码"), QStringLiteral("传真")},
          {编辑框_邮编, QStringLiteral("邮政编码"), QStringLiteral("邮政编码")},
          {编辑框_主页, QStringLiteral("官方主页"), QStringLiteral("主页")}};
}

// Tests the name by itself first and then the lengths of all entries, and shows only the first
// refusal found. True means refused and already told to the user, so the caller just returns.
bool PartnerWindow::refuse_entered_texts() {
  const QString table = partner_table(mode_);
  std::vector<core::Entry> entries;
  for (const EntryBox& e : entry_boxes()) entries.push_back({e.caption, e.column, e.box->text()});
  std::optional<QString> refusal = core::refused_name(table, entries.front());
  if (!refusal) refusal = core::too_long_entry(table, entries);
  if (refusal) message(*refusal, platform::kIconWarning, kTipTitle, this);
  return refusal.has_value();
}

// The key is that of the item selected at this moment. insert_partner() ignores it,
// update_partner() picks the row by it.
PartnerRecord PartnerWindow::record_from_fields() const {
  PartnerRecord r;
  r.id = current_partner_id();
  r.name = 编辑框_名称->text();
  r.pinyin_code = 编辑框_拼音->text().toUpper();
  r.address = 编辑框_通讯地址->text();
  r.telephone = 编辑框_联系电话->text();
  r.fax = 编辑框_传真->text();
  r.contact = 编辑框_联系人员->text();
  r.postcode = 编辑框_邮编->text();
  r.email = 编辑框_电子邮件->text();
  r.home_page = 编辑框_主页->text();
  r.full_name = 编辑框_全称->text();
  r.state = 组合框_使用状态->currentText();
  r.picture_paths = partner_picture_paths_;
  // A box without a date ends up as NULL in the table, since record_values() passes on valid dates
  // only.
  for (int i = 0; i < kPartnerDocuments; ++i) r.expiry_dates[i] = expiry_boxes_[i]->date();
  return r;
}

void PartnerWindow::add_partner() {
  const QString name = 编辑框_名称->text();
  const QString word = partner_table_word(mode_);
  // The tests that need no database come first; a duplicate name shows only in the status of
  // insert_partner().
  if (const auto refusal = validate_partner_add(name)) {
    message(refusal->text, refusal->icon, refusal->title, this);
    return;
  }
  if (refuse_entered_texts()) return;
  // Adds what the fields hold even while a partner is selected, so an existing one can serve as a
  // pattern once its name is changed.
  const PartnerStatus status = insert_partner(外部数据库1, mode_, record_from_fields()).status;
  if (status == PartnerStatus::Done) {
    message(word + QStringLiteral("资料添加成功！"), platform::kIconInformation, kTipTitleShort, this);
    refresh_after_change();
  } else if (!report_refused_name(status, name, QStringLiteral("添加"))) {
    // Gets the statuses report_refused_name() has no text for, such as a path too long or a failed
    // write.
    say_write_failure(status, word + QStringLiteral("资料添加失败！"), platform::kIconError, kTipTitleShort);
  }
}

void PartnerWindow::modify_partner() {
  const QString word = partner_table_word(mode_);
  const QString name = 编辑框_名称->text();
  // Also given the selected key, because a change needs an existing partner while an addition does
  // not.
  if (const auto refusal = validate_partner_modify(current_partner_id(), name, word)) {
    message(refusal->text, refusal->icon, refusal->title, this);
    return;
  }
  if (refuse_entered_texts()) return;
  const PartnerStatus status = update_partner(外部数据库1, mode_, record_from_fields());
  if (status == PartnerStatus::Done) {
    message(word + QStringLiteral("信息资料修改成功"), platform::kIconInformation, kSuccessTitle, this);
    refresh_after_change();
  } else if (!report_refused_name(status, name, QStringLiteral("修改"))) {
    // A partner deleted elsewhere in the meantime ends here too: NotFound gets the plain failure
    // text.
    say_write_failure(status, word + QStringLiteral("信息资料修改失败"), platform::kIconError, kFailureTitle);
  }
}

// Shows the message for a duplicate or a failed check and returns true; false hands the status
// back to the caller, which then has to report it. operation is the verb put into the duplicate
// text.
bool PartnerWindow::report_refused_name(PartnerStatus status, const QString& name, const QString& operation) {
  switch (status) {
    case PartnerStatus::Duplicate:
      message(QStringLiteral("列表中已有 【") + name + QStringLiteral("】") + partner_table_word(mode_) +
                  QStringLiteral("记录，请检查后再执行") + operation + QStringLiteral("操作！"),
              platform::kIconWarning, kTipTitle, this);
      return true;
    case PartnerStatus::QueryFailed:
      message(kQueryFailed, platform::kIconWarning, kTipTitle, this);
      return true;
    default:
      return false;
  }
}

void PartnerWindow::delete_partner() {
  const qint64 id = current_partner_id();
  if (id == 0) {
    message(QStringLiteral("请选择你要删除的") + partner_table_word(mode_) + QStringLiteral("信息！"),
            platform::kIconInformation, kTipTitle, this);
    return;
  }
  // Taken before the deletion because the question, the later messages and the log row all use it,
  // and the tree is filled again afterwards.
  const QString item = 树型框1->item_caption(树型框1->current_item());
  if (message(QStringLiteral("你直的要删除〖") + item + QStringLiteral("〗商家信息吗？"),
              platform::kIconWarning | platform::kOkCancel, core::kDeleteTitle, this) != platform::kAnswerOk)
    return;
  // Serves both the early check and the deletion itself, as each can end in the same statuses: a
  // reference may appear between the two.
  auto refuse = [&](PartnerStatus status) {
    switch (status) {
      case PartnerStatus::InUse:
        message(QStringLiteral("〖") + item + QStringLiteral("〗的") +
                    (mode_ == PartnerMode::Supplier ? QStringLiteral("供应商") : QStringLiteral("生产厂家")) +
                    QStringLiteral("信息已被使用,不能对期进行删除操作！"),
                platform::kIconWarning, kTipTitle, this);
        break;
      case PartnerStatus::QueryFailed:
        message(kQueryFailed, platform::kIconWarning, kTipTitle, this);
        break;
      // Takes NotFound and WriteFailed; say_write_failure() treats the two differently.
      default:
        say_write_failure(status, QStringLiteral("〖") + item + QStringLiteral("〗删除失败！"), platform::kIconError,
                          kFriendlyTitle);
        break;
    }
  };
  // Asked before the deletion is tried, so that a partner in use is refused without opening a
  // write transaction.
  const PartnerStatus check = check_partner_deletion(外部数据库1, mode_, id);
  if (check != PartnerStatus::Done) {
    refuse(check);
    return;
  }
  const PartnerStatus removed = remove_partner(外部数据库1, mode_, id, item);
  if (removed != PartnerStatus::Done) {
    refuse(removed);
    return;
  }
  message(QStringLiteral("〖") + item + QStringLiteral("〗删除成功！"), platform::kIconInformation, kFriendlyTitle, this);
  refresh_after_change();
}

// Tells the windows that list this kind of partner, then fills its own tree. The filling selects
// the first partner, so the one just added or changed does not stay selected.
void PartnerWindow::refresh_after_change() {
  if (mode_ == PartnerMode::Supplier)
    refresh_inbound_supplier_list();
  else
    refresh_editor_maker_list();
  fill_partner_tree();
}

void PartnerWindow::say_write_failure(PartnerStatus status, const QString& failed, int icon, const QString& title) {
  // A refusal before the write began says only its own text: the database's state is an earlier
  // write's.
  if (status != PartnerStatus::WriteFailed) {
    message(failed, icon, title, this);
    return;
  }
  core::say_write_failure(外部数据库1, failed, icon, title, this, partner_tag(mode_));
  // After a lost answer the write may have gone through all the same. The full refresh is run, not
  // just the tree, so that other windows' lists also follow.
  read_again_->after_lost_answer(外部数据库1, [this] { refresh_after_change(); });
}

// Emitted on the shared events object, so this window need not know who listens.
void PartnerWindow::refresh_editor_maker_list() { emit catalogue_events().manufacturers_changed(); }

void PartnerWindow::refresh_inbound_supplier_list() { emit catalogue_events().suppliers_changed(); }

void PartnerWindow::import_partner_picture(int document) {
  // The index addresses arrays of four, so only 0 to 3 may pass.
  if (document < 0 || document >= kPartnerDocuments) return;
  const QString path =
      platform::desktop().open_file_name(QStringLiteral("导入照片"), picture_file_filter(), QString(), this);
  // Cancelled: the box and its held path stay as they were.
  if (path.isEmpty()) return;
  // Only the window changes here: the path reaches the table with the next add or modify. The path
  // is stored, not the picture, so the file has to stay where it was chosen.
  picture_boxes_[document]->set_picture_bytes(read_picture_file(path));
  partner_picture_paths_[document] = path;
}

// Touches neither the file nor the row; the empty path is stored when the partner is next saved.
void PartnerWindow::clear_partner_picture(int document) {
  if (document < 0 || document >= kPartnerDocuments) return;
  picture_boxes_[document]->clear_picture();
  partner_picture_paths_[document].clear();
}

void PartnerWindow::preview_partner_picture(int document) {
  if (document < 0 || document >= kPartnerDocuments) return;
  PictureBox* box = picture_boxes_[document];
  // Judges by what the box holds, not by the path, so an imported picture can be previewed before
  // it is saved.
  if (!box->has_picture()) {
    message(QStringLiteral("没有可预览的图片信息，请导入照片后再预览！"), platform::kIconError, kTipTitle, this);
    return;
  }
  // The title uses the name as it stands in the field, which may not be saved yet.
  show_certificate_preview(QStringLiteral("〖") + 编辑框_名称->text() + QStringLiteral("〗") +
                               preview_words(mode_)[document],
                           box->picture_bytes());
}

// The tips also state the rules of entry: only the short name is required, and the pinyin code may
// be altered by hand.
void PartnerWindow::attach_partner_tips() {
  编辑框_名称->setToolTip(QStringLiteral("商家简称建议控制在4个汉字左右，以便于报表美观，为必填项。"));
  编辑框_全称->setToolTip(QStringLiteral("商家的完整名称，可不填。"));
  编辑框_拼音->setToolTip(QStringLiteral("根据商家简称自动生成，可手工修改。"));
  for (QLineEdit* e : {编辑框_通讯地址, 编辑框_联系电话, 编辑框_传真, 编辑框_联系人员, 编辑框_邮编, 编辑框_电子邮件,
                       编辑框_主页})
    e->setToolTip(QStringLiteral("该项为选填项目，有需要时填写。"));
  超级按钮_添加记录->setToolTip(QStringLiteral("填写好商家信息后，单击添加为新的商家。"));
  超级按钮_修改记录->setToolTip(QStringLiteral("在左侧选择商家并修改信息后，单击保存修改。"));
  超级按钮_删除记录->setToolTip(QStringLiteral("删除左侧选中的商家；已在其它地方使用的商家不能删除。"));
  超级按钮_退出编辑->setToolTip(QStringLiteral("退出本窗口。"));
}

}  // namespace catalogue
