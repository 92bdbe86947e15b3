#pragma once
// The reagent catalogue: a tree of reagent groups, the reagent list with its search box and
// status filter, the shown reagent's fields, its barcode preview and certificate pictures, and
// the commands that change the catalogue.
#include <QDate>
#include <QFrame>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "catalogue/barcode_print.h"
#include "catalogue/reagent_data.h"
#include "core/read_again.h"
#include "core/write_gate.h"
#include "platform/banded_dialog.h"
#include "platform/database.h"
#include "platform/key_hops.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace platform {
class BarcodeControl;
class ComboBox;
class DateBox;
class Grid;
class Tree;
}  // namespace platform

namespace catalogue {

class PictureBox;

// The drawing panel of the barcode preview: the barcode control sits inside it and the
// reagent's name is written under the bars.
class BarcodePanel : public QFrame {
 public:
  explicit BarcodePanel(QWidget* parent = nullptr) : QFrame(parent) {}
  void set_caption(const QString& caption);
  const QString& caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

// Checks permission 4 and shows ReagentEditorWindow modally over owner; returns when it closes.
// The menu item "试剂信息库" and the receiving page's 按钮_打开试剂信息 call it.
bool open_reagent_editor(QWidget* owner);

class ReagentEditorWindow : public platform::BandedDialog {
  Q_OBJECT
 public:
  static constexpr int kDesignedWidth = 1149;
  static constexpr int kDesignedHeight = 638;
  static inline const QString kNewCaption = QStringLiteral("新增记录");
  static inline const QString kSaveNewCaption = QStringLiteral("保存新增");

  // Runs the created handler: opens the connection (closing the window on failure) and lists
  // the first group.
  explicit ReagentEditorWindow(QWidget* owner = nullptr);
  ~ReagentEditorWindow() override;

  bool connected() const { return 外部数据库1.is_open(); }
  // The caption of 超级按钮_添加记录 reads "保存新增".
  bool in_add_state() const;

  // ---- Handlers: window, list and display ----
  void reagent_editor_window_created();
  void close_reagent_editor();
  void search_reagents_by_text();
  void list_reagents_by_status();
  void list_reagents_of_tree_item();
  void show_picked_reagent();
  void save_reagent_grid_widths();
  void list_expired_certificates();

  // ---- Handlers: editing ----
  void add_button_clicked();  // "新增记录": start_new_reagent; "保存新增": save_new_reagent
  void start_new_reagent();
  void save_new_reagent();
  void modify_reagent();
  // True when another reagent (any reagent, for except_id 0) has the barcode being saved.
  bool reagent_barcode_in_use(qint64 except_id);
  void copy_reagent();
  void delete_reagent();
  void set_all_lower_limits();
  void set_all_upper_limits();
  void clear_all_limits();
  void offer_new_unit();
  void offer_new_group();
  void offer_new_maker();
  void renew_reagent_pinyin();
  void fill_approval_number_template();
  void fill_registration_number_template();
  void open_unit_list();
  void open_group_list();
  void open_maker_list();

  // ---- Handlers: barcodes and pictures ----
  void draw_barcode_preview();
  void define_barcodes_in_batch();
  void repair_barcode_display();
  void print_current_barcode();
  // The label the editor prints: its panel as the preview shows it, barcode and name.
  LabelDrawing current_label() const;
  enum PictureSlot { kCertificatePicture = 0, kRegisterFormPicture = 1 };
  void show_certificate_picture_menu(PictureSlot slot, const QPoint& global_position);
  void import_certificate_picture(PictureSlot slot);
  void clear_certificate_picture(PictureSlot slot);
  void preview_certificate_picture(PictureSlot slot);

  // ---- Layout, keys, tips ----
  void layout_reagent_editor();
  void toggle_reagent_editor_size();
  void attach_reagent_editor_tips();
  void reset_editor_field_colours();

  // ---- Subroutines ----
  ReagentListQuery build_reagent_query();
  void fill_reagent_grid(platform::TextTable rows);
  // Lists the reagents the tree and the search boxes choose; false when they could not be read.
  bool relist_reagents();
  void show_reagent_details();
  void fill_reagent_editor_combos();
  void prepare_reagent_grid();
  void fill_reagent_tree();

  // Held picture paths: what a save stores in 注册证 and 登记表.
  const QString& certificate_picture_path() const { return certificate_picture_path_; }
  const QString& register_form_picture_path() const { return register_form_picture_path_; }
  const QString& editor_window_state() const { return editor_window_state_; }
  // The unit, group or manufacturer a save would store; empty / 0 when none is chosen.
  QString chosen_unit() const;
  QString chosen_group() const;
  qint64 chosen_maker_id() const;

  // ---- Controls ----
  QToolButton* 图形按钮_还原 = nullptr;
  QFrame* 外形框_框架 = nullptr;

  platform::Tree* 树型框_试剂信息 = nullptr;
  QFrame* 外形框_显示控制 = nullptr;
  QRadioButton* 单选框_所有试剂 = nullptr;
  QRadioButton* 单选框_非停用试剂 = nullptr;
  QRadioButton* 单选框_停用试剂 = nullptr;

  QFrame* 外形框_检索 = nullptr;
  QLabel* 标签13 = nullptr;
  QLineEdit* 编辑框_拼音检索 = nullptr;
  QLabel* 标签_查询信息显示 = nullptr;
  platform::Grid* 高级表格_试剂信息 = nullptr;

  QFrame* 外形框_试剂信息输入 = nullptr;
  QLineEdit* 编辑框_试剂名称 = nullptr;
  QLineEdit* 编辑框_拼音代码 = nullptr;
  QLineEdit* 编辑框_试题规格 = nullptr;
  platform::ComboBox* 组合框_试剂单位 = nullptr;
  QPushButton* 超级按钮_打开试剂单位 = nullptr;
  platform::ComboBox* 组合框_试剂组别 = nullptr;
  QPushButton* 超级按钮_打开试剂组别 = nullptr;
  QLineEdit* 编辑框_批准文号 = nullptr;
  platform::ComboBox* 组合框_生产厂家 = nullptr;
  QPushButton* 超级按钮_打开供应商2 = nullptr;
  QLineEdit* 编辑框_条形码 = nullptr;
  QLineEdit* 编辑框_校验 = nullptr;
  QLineEdit* 编辑框_库存下限 = nullptr;
  QLineEdit* 编辑框_库存上限 = nullptr;
  platform::ComboBox* 组合框_是否停用 = nullptr;
  QLineEdit* 编辑框_可测人数 = nullptr;
  QLabel* 标签_测试单位 = nullptr;
  QCheckBox* 选择框1 = nullptr;
  QLineEdit* 编辑框_注册证号 = nullptr;
  QLineEdit* 编辑框_招标编码 = nullptr;
  platform::DateBox* 日期框1 = nullptr;
  BarcodePanel* 画板1 = nullptr;
  platform::BarcodeControl* editor_barcode_control = nullptr;
  PictureBox* 图片框_器械注册证 = nullptr;
  PictureBox* 图片框_注册证登记表 = nullptr;
  QMenu* 注册证右键 = nullptr;
  QMenu* 登记表右键 = nullptr;

  QFrame* 外形框_操作 = nullptr;
  QPushButton* 超级按钮_添加记录 = nullptr;
  QPushButton* 超级按钮_修改记录 = nullptr;
  QPushButton* 超级按钮_删除记录 = nullptr;
  QPushButton* 超级按钮_复制试剂信息 = nullptr;
  QPushButton* 超级按钮_设置试剂下限 = nullptr;
  QPushButton* 超级按钮_设置试剂上限 = nullptr;
  QPushButton* 超级按钮_一键取消上下限 = nullptr;
  QPushButton* 超级按钮_批量定义条码 = nullptr;
  QPushButton* 超级按钮_修复条码显示 = nullptr;
  QPushButton* 超级按钮_打印当前条码 = nullptr;
  QPushButton* 超级按钮_检索过期证书 = nullptr;
  QPushButton* 超级按钮_退出编辑 = nullptr;

  platform::Database 外部数据库1;

 protected:
  void layout_band() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build_controls();
  void build_detail_fields();
  void build_command_buttons();
  void connect_handlers();
  void build_hops();
  void move_editor_focus(QWidget* target);
  bool handle_field_key(QWidget* field, int key);
  void combo_focus_lost(platform::ComboBox* combo);

  // The fields as a reagent; the checks of a save come first (nullopt after a refusal).
  std::optional<Reagent> checked_fields(qint64 id, bool* barcode_changed);
  QString stored_barcode_text() const;
  QStringList grid_texts(const Reagent& reagent, int number) const;
  // Disabled reagents' rows in red; recolour also turns an enabled one's back to black.
  void style_grid_row(int row, const Reagent& reagent, bool recolour);
  void write_grid_row(int row, const Reagent& reagent);
  std::vector<qint64> listed_reagent_ids() const;
  std::map<qint64, int> grid_rows_by_id() const;
  QString tree_group_name(int index) const;
  void refresh_tree_counts();
  int tree_item_of_group(const QString& group) const;  // -1 when the tree has no such node
  // After an add: brings the tree's counts, the list and its caption up to date and shows the
  // new reagent.
  void show_added_reagent(qint64 id, const QString& group);
  void reload_makers();
  void reload_units_and_groups();
  void open_lookup_list(int category);
  // Shows a stored value in a combo: the exact item, or a marked extra item holding it.
  void show_in_combo(platform::ComboBox* combo, const QString& value);
  void show_maker(qint64 maker_id, const QString& maker_name);
  void show_picture(PictureSlot slot, const QString& path);
  PictureBox* picture_box(PictureSlot slot) const;
  QString& held_path(PictureSlot slot);
  void set_limits_of_list(LimitKind kind, double value, const QString& success, const QString& failure,
                          const QString& log_item);
  // Asks for the value of every listed reagent's lower or upper limit and sets it.
  void set_all_limits_to_typed_value(LimitKind kind);
  // What a list box offers for a typed text that its list does not hold.
  struct NewValueOffer {
    QString question;                           // "%1" stands for the typed text
    QString word;                               // names the list in the outcome's message
    std::function<bool(const QString&)> store;  // adds the text to the database
    std::function<void()> refill;               // reloads the box once the text is stored
    QWidget* next = nullptr;                    // takes the focus after
    std::function<void()> after = {};           // runs last
  };
  // Asks whether to store the typed text, stores it and shows it chosen.
  void offer_new_value(platform::ComboBox* combo, const NewValueOffer& offer);
  // A write that did not go through, said; after a lost answer the list is read again once the
  // server answers.
  // A unit, group or maker the save named was deleted at another workstation: says so and reads
  // the lists again.
  void say_row_deleted(const QString& refusal);
  void say_write_failure(platform::WriteStatus status, const QString& failed, int icon, const QString& title);

  QString editor_window_state_;
  QString certificate_picture_path_;
  QString register_form_picture_path_;
  QDate default_certificate_expiry_;
  QString shown_barcode_;  // what the display put into the barcode box
  // The saves of the fields wait for the chosen reagent's read: until then they show another. The
  // commands on the listed reagents wait for the list's read.
  core::WriteGate write_gate_;
  core::ReadAgain* read_again_ = new core::ReadAgain(this);
  // Enter or the right arrow moves on (combo boxes: the right arrow only), the left arrow back.
  std::unique_ptr<platform::KeyHops> hops_;
  platform::FieldHighlight highlight_;
  std::map<QObject*, QWidget*> field_of_;  // a combo's line edit -> the combo
  bool offering_ = false;
};

}  // namespace catalogue
