// A narrow tool bar too low for pictures with captions keeps the captions, which tell its buttons
// apart, before it falls back to pictures alone; every button keeps its caption as its tip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QToolBar>
#include <QToolButton>

#include "platform/controls.h"

TEST(NarrowToolBarCaptions, ALowerBarDropsThePicturesBeforeTheCaptions) {
  QWidget owner;
  QToolBar* bar = platform::make_narrow_tool_bar(&owner, "bar", QRect(0, 0, 38, 900));
  QPixmap picture(16, 16);
  picture.fill(Qt::red);
  const char* const captions[][2] = {{"添加试剂", "添加\n试剂"}, {"删除试剂", "删除\n试剂"}, {"上移", "上移"},
                                     {"下移", "下移"},           {"缺货登记", "缺货\n登记"}, {"审核订单", "审核\n订单"},
                                     {"取消审核", "取消\n审核"}, {"删除订单", "删除\n订单"}, {"导出订单", "导出\n订单"},
                                     {"打印报表", "打印\n报表"}};
  for (const auto& c : captions) platform::add_tool_button(*bar, c[0], c[1], QIcon(picture));
  owner.show();
  QList<Qt::ToolButtonStyle> seen;
  for (int height = 900; height >= 40; height -= 10) {
    bar->setGeometry(0, 0, 38, height);
    QApplication::processEvents();
    const Qt::ToolButtonStyle style = bar->toolButtonStyle();
    if (seen.isEmpty() || seen.last() != style) seen << style;
    for (QAction* a : bar->actions()) {
      auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->toolTip(), a->objectName()) << height;
      // While captions show, every button is on the bar and its caption fits it.
      if (style == Qt::ToolButtonIconOnly) continue;
      EXPECT_TRUE(button->isVisible()) << height << " " << a->objectName().toStdString();
      EXPECT_LE(button->fontMetrics().size(0, a->iconText()).height(), button->height()) << height;
    }
  }
  EXPECT_EQ(seen,
            QList<Qt::ToolButtonStyle>({Qt::ToolButtonTextUnderIcon, Qt::ToolButtonTextOnly, Qt::ToolButtonIconOnly}));
}
