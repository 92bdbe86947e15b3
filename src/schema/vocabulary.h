#pragma once
// The codes and state texts the database stores, named once. Queries bind these; nothing
// spells a code as a literal beside them.
#include <QString>

namespace schema {

// 试剂变动.变动标志: what a movement is.
inline const QString kFlagReceiving = QStringLiteral("1");
inline const QString kFlagIssuing = QStringLiteral("2");
inline const QString kFlagLoss = QStringLiteral("3");

// 试剂基础设置: the category rows have FID "0" and keys 1 to 5; a value's FID is its category's
// key as decimal text.
inline const QString kCategoryFid = QStringLiteral("0");
inline constexpr int kDepartments = 1;
inline constexpr int kPersons = 2;
inline constexpr int kReagentGroups = 3;
inline constexpr int kUnits = 4;
inline constexpr int kStoragePlaces = 5;
inline QString category_fid(int category) { return QString::number(category); }

// 试剂信息表.停用 (a reagent's status) and 条码输出 (its label ticked by default).
inline const QString kReagentInUse = QStringLiteral("1");
inline const QString kReagentDisabled = QStringLiteral("0");
inline const QString kLabelTicked = QStringLiteral("1");
inline const QString kLabelUnticked = QStringLiteral("0");

// 供应商.停用 and 厂商.停用.
inline const QString kPartnerInUse = QStringLiteral("使用中");
inline const QString kPartnerDisabled = QStringLiteral("已停用");

// 用户名称及权限.权限级别; the administrator is the row with ID 1.
inline const QString kLevelSuperUser = QStringLiteral("超级用户");
inline const QString kLevelDepartmentLeader = QStringLiteral("部门组长");
inline constexpr int kAdministratorId = 1;

// 订单明细.转入库.
inline const QString kOrderNotReceived = QStringLiteral("1");
inline const QString kOrderReceived = QStringLiteral("2");

// KZXX.JSCK (enciphered): whether the warning window opens at start; KZXX.TXTS's initial days.
inline const QString kStartupWarningOn = QStringLiteral("加载窗口");
inline const QString kStartupWarningOff = QStringLiteral("不加载窗口");
inline const QString kDefaultNearExpiryDays = QStringLiteral("60");

}  // namespace schema
