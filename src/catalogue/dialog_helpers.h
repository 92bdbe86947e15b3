#pragma once
// What the catalogue windows share: the titles and the query-failure text of their messages,
// the message call.
#include <QString>

#include "core/message_titles.h"
#include "platform/controls.h"

class QPushButton;
class QRect;
class QWidget;

namespace catalogue {

using core::kFailureTitle;
using core::kFriendlyTitle;
using core::kSuccessTitle;
using core::kTipTitle;
using core::kTipTitleAscii;
using core::kTipTitleShort;
inline const QString kQueryFailed = QStringLiteral("数据库查询失败，请稍后重试！");

// A message box over `parent` (flags and answers as platform::Desktop::message).
int message(const QString& text, int flags, const QString& title, QWidget* parent);

using platform::make_button;

}  // namespace catalogue
