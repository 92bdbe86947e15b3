/*
 * Fixed tables and two small helpers for showing and filling a purchase order grid. The grid is
 * described by parallel data: a header, a width and a column index belong together by position, so
 * inserting or moving a column means changing the headers, the widths and the kCol constants in
 * one go. The display modes and the history roots are parallel in the same way, with the array
 * index serving as the order kind.
 */
#pragma once
// What the purchase page's files share: the order grid's columns, the toolbars and lists, and the
// workstation's settings file.
#include <QString>
#include <QStringList>

#include "core/installation.h"
#include "core/page_helpers.h"
#include "platform/desktop.h"
#include "platform/ini_file.h"
#include "purchasing/purchase_checks.h"

class QWidget;

namespace purchasing::purchase_page_parts {

inline const QString kGridListKey = QStringLiteral("试剂采购列表");
// Sixteen widths, matched by position to the sixteen entries of kGridHeaders; the third, 110,
// belongs to 试剂名称 at index 2.
inline const QString kGridDefaultWidths = QStringLiteral("43,100,110,75,87,90,50,51,55,51,53,70,40,40,40,40");
// 序号 heads both column 0 and column 15, so a header text does not identify a column; use the kCol
// constants.
inline const QStringList kGridHeaders = {
    QStringLiteral("序号"),     QStringLiteral("招标编码"), QStringLiteral("试剂名称"), QStringLiteral("试剂规格"),
    QStringLiteral("生产厂家"), QStringLiteral("供应商"),   QStringLiteral("组  别"),   QStringLiteral("库存"),
    QStringLiteral("拟购"),     QStringLiteral("单价"),     QStringLiteral("单位"),     QStringLiteral("金额"),
    QStringLiteral("试剂ID"),   QStringLiteral("供ID"),     QStringLiteral("ID"),       QStringLiteral("序号")};

inline constexpr int kColTenderCode = 1;
inline constexpr int kColName = 2;
inline constexpr int kColSpecification = 3;
inline constexpr int kColMaker = 4;
inline constexpr int kColSupplier = 5;
inline constexpr int kColGroup = 6;
inline constexpr int kColStock = 7;
inline constexpr int kColQuantity = 8;
inline constexpr int kColPrice = 9;
inline constexpr int kColAmount = 11;
inline constexpr int kColReagentId = 12;
inline constexpr int kColSupplierId = 13;
inline constexpr int kColLineId = 14;
inline constexpr int kColSequence = 15;
inline constexpr int kEditableColour = 0x0000FF;

inline const QString kEditSection = QStringLiteral("订单编辑");
inline const QString kEditHintKey = QStringLiteral("编辑提示");
inline const QString kWholeStoreItem = QStringLiteral("生成整库试剂");

// The management toolbar; button 4 has no action.
inline const core::ToolButton kManagementButtons[] = {{"添加试剂", "添加\n试剂", "list-add"},
                                                      {"删除试剂", "删除\n试剂", "list-remove"},
                                                      {"上移", "上移", "go-up"},
                                                      {"下移", "下移", "go-down"},
                                                      {"", "", ""},
                                                      {"缺货登记", "缺货\n登记", "emblem-important"},
                                                      {"审核订单", "审核\n订单", "object-select"},
                                                      {"取消审核", "取消\n审核", "edit-undo"},
                                                      {"删除订单", "删除\n订单", "edit-delete"},
                                                      {"导出订单", "导出\n订单", "x-office-spreadsheet"},
                                                      {"打印报表", "打印\n报表", "document-print"}};
inline const char* const kDisplayModes[] = {"整库订单", "供应商", "试剂组别", "自定义模块", "体检人数", "重组订单"};
// Runs parallel to kDisplayModes: index 1 is 供应商 there and 按供应商生成的订单 here. Reordering one array
// alone would put orders under the wrong root.
inline const char* const kHistoryRoots[] = {"整库采购订单",           "按供应商生成的订单",   "按试剂组别生成的订单",
                                            "按自定义模块生成的订单", "按体检模块生成的订单", "按订单重组后生成的订单"};
// Index of 重组订单 in kDisplayModes and of its root in kHistoryRoots; it has to stay equal to
// kRegroupedOrderKind in regroup_data.h.
inline constexpr int kRegroupedKind = 5;

inline const core::ToolButton kToolbarButtons[] = {{"添加试剂", "添加\n试剂", "list-add"},
                                                   {"删除试剂", "删除\n试剂", "list-remove"},
                                                   {"保存订单", "保存\n订单", "document-save"},
                                                   {"导出订单试剂", "导出\n订单", "x-office-spreadsheet"},
                                                   {"打印报表", "打印\n报表", "document-print"}};

// The text is a bare pointer and is not owned; the tables below point at string literals, which
// live as long as the program.
struct ComboItem {
  const char* text;
  int value;
};
// The value repeats the number of days in the text, so edit the two together.
inline const ComboItem kCycles[] = {{"15天一次", 15}, {"30天一次", 30},   {"60天一次", 60},
                                    {"90天一次", 90}, {"120天一次", 120}, {"180天一次", 180}};
// Days back from today; three years are 1,095 days.
inline const ComboItem kPeriods[] = {
    {"半年内使用记录", -182}, {"一年内使用记录", -365}, {"二年内使用记录", -730}, {"三年内使用记录", -1095}};

// Asks for the path and builds a new IniFile on each call, so no instance is shared between
// callers.
inline platform::IniFile workstation_ini() { return platform::IniFile(core::settings_ini_path()); }

inline void show_refusal(const PurchaseRefusal& r, QWidget* parent) {
  platform::desktop().message(r.text, r.icon, r.title, parent);
}

}  // namespace purchasing::purchase_page_parts
