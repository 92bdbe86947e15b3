/*
 * Builds a small fixed-size modal notice whose buttons and OK action depend on a reason string.
 * show_prompt() constructs the window, which sets its text and lays out its buttons, and then runs
 * it modally. OK calls back into the PromptTarget while Cancel only closes the window; the target
 * is held by reference and must outlive it.
 */
#include "core/prompt_window.h"

#include <QLabel>
#include <QPushButton>

#include "core/program_values.h"
#include "platform/desktop.h"
#include "core/message_titles.h"

namespace core {
namespace {
const QString kExpired = QStringLiteral("试剂过期");
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 24;
}  // namespace

PromptWindow::PromptWindow(PromptTarget& target, const QString& reason, const QString& text, QWidget* parent)
    : QDialog(parent), target_(target), reason_(reason) {
  load_app_resources();
  setWindowTitle(kTipTitle);
  setFixedSize(410, 125);

  标签2 = new QLabel(this);
  标签2->setObjectName(QStringLiteral("标签2"));
  标签2->setGeometry(24, 1, 40, 40);
  标签2->setPixmap(QPixmap(QStringLiteral(":/app/resources/notice.png")));
  标签1 = new QLabel(this);
  标签1->setObjectName(QStringLiteral("标签1"));
  标签1->setGeometry(67, 16, 325, 40);
  标签1->setWordWrap(true);

  按钮_确定 = new QPushButton(QStringLiteral("确  定"), this);
  按钮_确定->setObjectName(QStringLiteral("按钮_确定"));
  按钮_确定->setAutoDefault(true);
  按钮_确定->setDefault(true);
  按钮_取消 = new QPushButton(QStringLiteral("取  消"), this);
  按钮_取消->setObjectName(QStringLiteral("按钮_取消"));
  // Enter on a focused Cancel must cancel, not fall through to OK (which may issue stock).
  按钮_取消->setAutoDefault(true);
  按钮_取消->setGeometry(252, 62, kButtonWidth, kButtonHeight);

  connect(按钮_确定, &QPushButton::clicked, this, &PromptWindow::confirm_prompt);
  connect(按钮_取消, &QPushButton::clicked, this, &QDialog::reject);
  prompt_window_created(text);
}

void PromptWindow::prompt_window_created(const QString& text) {
  标签1->setText(text);
  // Set as the prompt opens, whatever the reason, so Cancel leaves the 1 in place too; OK for
  // 出库大于库存 then has the target put the batch's stock there instead.
  target_.set_outbound_quantity_text(QStringLiteral("1"));
  if (reason_ == kExpired) {
    按钮_确定->setGeometry(86, 62, kButtonWidth, kButtonHeight);
    按钮_取消->show();
  } else {
    // With Cancel hidden, OK is centred: (410 - 75) / 2 gives x = 167 in whole pixels.
    按钮_确定->setGeometry((width() - kButtonWidth) / 2, 55, kButtonWidth, kButtonHeight);
    按钮_取消->hide();
  }
  按钮_确定->setFocus();
}

void PromptWindow::confirm_prompt() {
  // Reasons are compared as exact text; one that matches no branch, here or after accept(), only
  // closes the prompt.
  if (reason_ == QStringLiteral("部门未选中")) target_.focus_outbound_department();
  else if (reason_ == QStringLiteral("人员未选中")) target_.focus_outbound_person();
  else if (reason_ == QStringLiteral("出库大于库存")) target_.put_outbound_stock_into_quantity();
  else if (reason_ == QStringLiteral("报损大于库存")) target_.put_loss_stock_into_quantity();

  accept();
  // The expired reagent is issued once the prompt has gone.
  if (reason_ == kExpired) target_.write_outbound_movement();
}

int show_prompt(PromptTarget& target, const QString& reason, const QString& text) {
  PromptWindow window(target, reason, text);
  return platform::desktop().run_modal(window);
}

}  // namespace core
