#pragma once
// An open purchase order, and the order receiving window's entry boxes and column fills, as a
// keeper completes every line.
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "platform/combo.h"
#include "platform/database.h"
#include "platform/date_box.h"
#include "platform/tree.h"
#include "receiving/order_receiving_window.h"
#include "support/store_seed.h"

namespace testing_support {

inline const QString kOpenOrder = QStringLiteral("CG20170310-01");

// The order's three open lines: 乙肝表面抗原, 丙肝抗体 and 血糖试剂, 2 each at 10 from 甲公司; their keys.
inline std::vector<qint64> add_open_order_lines(platform::Database& db) {
  std::vector<qint64> lines;
  int sequence = 0;
  for (const int reagent : {kHepatitisB, kHepatitisC, kGlucose})
    lines.push_back(
        db.insert("INSERT INTO 订单明细 (订单号, 下单时间, 试剂ID, 供应商ID, 序号, 转入库, 拟采购量, 单价, 下单人员) "
                  "VALUES (?, '2017-03-10 09:30:00', ?, ?, ?, '1', 2, 10, '管理员')",
                  {kOpenOrder, reagent, kSupplierJia, ++sequence}));
  return lines;
}

// Opens the tree's year and month; the order is then item 3.
inline void open_order_branch(receiving::OrderReceivingWindow& w) {
  w.树型框_订单->open_item(1);
  w.树型框_订单->open_item(2);
}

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
