#pragma once
// Suppliers or manufacturers (the mode): a tree of the partners, the chosen partner's contact
// fields and state, and four licence documents with a picture and an expiry date each.
#include <QString>
#include <array>
#include <vector>

#include "catalogue/partner_data.h"
#include "core/read_again.h"
#include "core/write_gate.h"
#include "platform/banded_dialog.h"
#include "platform/database.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class ComboBox;
class DateBox;
class Tree;
}  // namespace platform

namespace catalogue {

class PictureBox;

// Checks the mode's permission (2 suppliers, 3 manufacturers) and shows PartnerWindow modally
// with owner as its owner; returns when it closes. False when refused or when the window could
// not open its connection.
//   menu "供应商设置" and the receiving page's 按钮_打开供应商: open_partner_window(w, PartnerMode::Supplier)
//   menu "生产厂家设置" and the editor's 超级按钮_打开供应商2: open_partner_window(w, PartnerMode::Manufacturer)
// Every change emits catalogue_events().suppliers_changed() or manufacturers_changed().
bool open_partner_window(QWidget* owner, PartnerMode mode);
// The same without the permission check, for openers that have checked already (the receiving
// page's 按钮_打开供应商 passes its tag: show_partner_window(w, *partner_mode_from_tag(tag))).
bool show_partner_window(QWidget* owner, PartnerMode mode);

class PartnerWindow : public platform::BandedDialog {
  Q_OBJECT
 public:
  explicit PartnerWindow(PartnerMode mode, QWidget* parent = nullptr);

  PartnerMode mode() const { return mode_; }
  // False when the connection could not be opened (the window has then closed itself).
  bool connected() const { return connected_; }

  // Handlers.
  void partner_window_created();
  void layout_partner_window();
  int tree_width() const;
  void load_partner();
  void update_partner_pinyin();
  void add_partner();
  void modify_partner();
  void delete_partner();
  // document: 0 organisation code, 1 business licence, 2 tax registration / production
  // licence, 3 trade licence.
  void import_partner_picture(int document);
  void clear_partner_picture(int document);
  void preview_partner_picture(int document);

  // Subroutines.
  void fill_partner_tree();
  void attach_partner_tips();
  void refresh_editor_maker_list();
  void refresh_inbound_supplier_list();

  // The held paths: what add and modify store in the path columns.
  const std::array<QString, kPartnerDocuments>& partner_picture_paths() const { return partner_picture_paths_; }

  platform::Tree* 树型框1 = nullptr;
  QFrame* 外形框2 = nullptr;
  QFrame* 外形框3 = nullptr;

  QLineEdit* 编辑框_名称 = nullptr;
  QLineEdit* 编辑框_拼音 = nullptr;
  QLineEdit* 编辑框_通讯地址 = nullptr;
  QLineEdit* 编辑框_联系电话 = nullptr;
  QLineEdit* 编辑框_传真 = nullptr;
  QLineEdit* 编辑框_联系人员 = nullptr;
  QLineEdit* 编辑框_邮编 = nullptr;
  QLineEdit* 编辑框_电子邮件 = nullptr;
  QLineEdit* 编辑框_主页 = nullptr;
  QLineEdit* 编辑框_全称 = nullptr;
  platform::ComboBox* 组合框_使用状态 = nullptr;

  QPushButton* 超级按钮_添加记录 = nullptr;
  QPushButton* 超级按钮_修改记录 = nullptr;
  QPushButton* 超级按钮_删除记录 = nullptr;
  QPushButton* 超级按钮_退出编辑 = nullptr;

  QLabel* 标签_组织机构 = nullptr;
  QLabel* 标签_法人 = nullptr;
  QLabel* 标签_税务 = nullptr;
  QLabel* 标签_经营许可 = nullptr;
  PictureBox* 图片框_机构代码 = nullptr;
  PictureBox* 图片框_法人营业执业 = nullptr;
  PictureBox* 图片框_税务登记证 = nullptr;
  PictureBox* 图片框_经营许可证 = nullptr;
  platform::DateBox* 日期框1 = nullptr;
  platform::DateBox* 日期框2 = nullptr;
  platform::DateBox* 日期框3 = nullptr;
  platform::DateBox* 日期框4 = nullptr;
  // Empty an expiry box ("no date"), which is then stored as no date.
  QPushButton* 按钮_清除效期1 = nullptr;
  QPushButton* 按钮_清除效期2 = nullptr;
  QPushButton* 按钮_清除效期3 = nullptr;
  QPushButton* 按钮_清除效期4 = nullptr;
  QPushButton* 按钮_导入照片组织 = nullptr;
  QPushButton* 按钮_导入照片企业法人 = nullptr;
  QPushButton* 按钮_导入照片税务 = nullptr;
  QPushButton* 按钮_导入照片许可证 = nullptr;
  QPushButton* 按钮_清除照片机构 = nullptr;
  QPushButton* 按钮_清除照片法人 = nullptr;
  QPushButton* 按钮_清除照片税务 = nullptr;
  QPushButton* 按钮_清除照片许可证 = nullptr;
  QLabel* 标签_预览提示 = nullptr;

  platform::Database 外部数据库1;

 protected:
  void layout_band() override;

 private:
  void build_controls();
  PartnerRecord record_from_fields() const;
  // The boxes with their captions and the columns they are saved into.
  struct EntryBox {
    QLineEdit* box;
    QString caption;
    QString column;
  };
  std::vector<EntryBox> entry_boxes() const;
  // Refused texts: a name with hidden marks, a text longer than its column.
  bool refuse_entered_texts();
  void clear_fields();
  // The four expiry boxes at today plus three years, as for a new partner.
  void reset_expiry_dates();
  // The current tree item's partner key; 0 for the root or none.
  qint64 current_partner_id() const;
  void refresh_after_change();
  // The messages add and modify share for a name they refused ("添加" or "修改" names the
  // operation); false when `status` is no such refusal.
  bool report_refused_name(PartnerStatus status, const QString& name, const QString& operation);
  // A write that did not go through, said; after a lost answer the lists are read again once the
  // server answers.
  void say_write_failure(PartnerStatus status, const QString& failed, int icon, const QString& title);

  PartnerMode mode_;
  // Add, modify and delete wait for the list and the chosen partner.
  core::WriteGate write_gate_;
  core::ReadAgain* read_again_ = new core::ReadAgain(this);
  bool connected_ = false;
  std::array<QString, kPartnerDocuments> partner_picture_paths_;
  std::array<PictureBox*, kPartnerDocuments> picture_boxes_{};
  std::array<platform::DateBox*, kPartnerDocuments> expiry_boxes_{};
  std::array<QLabel*, kPartnerDocuments> caption_labels_{};
};

}  // namespace catalogue
