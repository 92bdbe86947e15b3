// The barcode page in the main window: it holds the window's label panel with the main barcode
// control, and its label prints on the stored printer.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include "core/program_values.h"
#include "core/session.h"
#include "labels_climate/barcode_page.h"
#include "platform/barcode_control.h"
#include "platform/combo.h"
#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"

using testing_support::ShellFixture;

namespace {

class BarcodeWiringTest : public ShellFixture {};

TEST_F(BarcodeWiringTest, ThePageHoldsTheWindowsPanelAndTheMainBarcodeControl) {
  {
    shell::MainWindow window;
    ASSERT_TRUE(window.main_window_created());
    window.show();
    QTest::mouseClick(window.findChild<QLabel*>("标签_条码打印"), Qt::LeftButton);
    auto* page = dynamic_cast<labels_climate::BarcodePage*>(window.高级选择夹_界面->currentWidget());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->画板1, window.画板1);
    EXPECT_EQ(window.画板1->parentWidget(), page->外形框_条码打印选项);
    EXPECT_EQ(window.画板1->geometry(), QRect(5, 5, 230, 128));
    platform::BarcodeControl* control = core::program_values().main_barcode_control;
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->parentWidget(), window.画板1);
    EXPECT_EQ(page->组合框_条码打印组织方式->currentText(), "按入库单号");
  }
}

}  // namespace
