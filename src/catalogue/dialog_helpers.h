#pragma once
// What the catalogue windows share: the titles and the query-failure text of their messages,
// the message call and the push-button maker.
#include <QString>

class QPushButton;
class QRect;
class QWidget;

namespace catalogue {

inline const QString kTipTitle = QStringLiteral("禾檀软件友情提示：");       // full-width colon
inline const QString kTipTitleAscii = QStringLiteral("禾檀软件友情提示:");  // ASCII colon
inline const QString kTipTitleShort = QStringLiteral("禾檀软件友情提示");
inline const QString kFriendlyTitle = QStringLiteral("禾檀友情提示");
inline const QString kQueryFailed = QStringLiteral("数据库查询失败，请稍后重试！");

// A message box over `parent` (flags and answers as platform::Desktop::message).
int message(const QString& text, int flags, const QString& title, QWidget* parent);

// A push button with its object name, at `place` in `parent`.
QPushButton* make_button(QWidget* parent, const QString& name, const QString& caption, const QRect& place);

}  // namespace catalogue
