#pragma once
// What the receiving page's files share: the search grid's list key and columns, and small helpers.
#include <QDate>
#include <QString>
#include <Qt>

#include "platform/desktop.h"

namespace receiving::inbound_page_parts {

inline const QString kSearchListKey = QStringLiteral("入库试剂信息检索列表");

// Search grid columns the page reads back.
inline constexpr int kColPinyin = 1;
inline constexpr int kColName = 2;
inline constexpr int kColBarcode = 3;
inline constexpr int kColUnit = 5;
inline constexpr int kColMakerName = 8;
inline constexpr int kColReagentId = 9;
inline constexpr int kColMakerId = 10;

inline bool is_enter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

inline QDate today() { return platform::desktop().now().date(); }

}  // namespace receiving::inbound_page_parts
