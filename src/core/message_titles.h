#pragma once
// The titles of the program's message boxes. Both colon forms are in use and users know them,
// so each keeps its own name.
#include <QString>

#include "platform/desktop.h"

namespace core {

inline const QString kTipTitle = QStringLiteral("禾檀软件友情提示：");       // full-width colon
inline const QString kTipTitleAscii = QStringLiteral("禾檀软件友情提示:");  // ASCII colon
inline const QString kTipTitleShort = QStringLiteral("禾檀软件友情提示");
inline const QString kFriendlyTitle = QStringLiteral("禾檀友情提示");
inline const QString kSuccessTitle = QStringLiteral("成功");
inline const QString kFailureTitle = QStringLiteral("失败");
inline const QString kDeleteTitle = QStringLiteral("删除提示");
inline const QString kDeleteTitleAscii = QStringLiteral("删除提示:");
inline const QString kStudioTitle = QStringLiteral("禾檀软件工作室");
// The message box's own default ("信息：").
inline const QString& kInformationTitle = platform::kDefaultMessageTitle;

}  // namespace core
