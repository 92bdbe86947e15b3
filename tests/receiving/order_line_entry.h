#pragma once
// The order receiving window's entry boxes and column fills, as a keeper completes every line.
#include <QDate>
#include <QTest>

#include "platform/combo.h"
#include "platform/date_box.h"
#include "receiving/order_receiving_window.h"

namespace testing_support {

inline void fill_order_lines(receiving::OrderReceivingWindow& w, const char* invoice = "F01") {
  QTest::mouseClick(w.编辑框_发票号, Qt::LeftButton);
  QTest::keyClicks(w.编辑框_发票号, invoice);
  w.按钮_发票号批量->click();
  QTest::mouseClick(w.编辑框_试剂批号, Qt::LeftButton);
  QTest::keyClicks(w.编辑框_试剂批号, "B7");
  w.按钮_批号->click();
  w.日期框_有效期->set_date(QDate(2018, 2, 28));
  w.按钮_有效期批量->click();
  w.组合框_存放地点->set_current_index(w.组合框_存放地点->find_text("冷藏柜"));
  w.按钮_有效期批量1->click();
}

}  // namespace testing_support
