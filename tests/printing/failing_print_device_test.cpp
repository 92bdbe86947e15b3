// Prints on queues of the machine's own print system whose job will not print: a device that
// cannot be opened stops it at once; a device that fails, at once or later, holds it (retry-job),
// stops the printer with the job waiting (stop-printer) or aborts it (abort-job); a paused queue
// keeps it waiting. The print must say so, log nothing and leave nothing in the queue to print
// later; a job that prints is logged once. A scheduler that hangs while a job is followed or
// while Qt's print dialog is open never holds the window; one restarted without the job leaves it
// not known.
#include <cups/ipp.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "core/session.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/print_jobs.h"
#include "platform/print_table.h"
#include "platform/printers.h"
#include "printing/query_report_prints.h"
#include "printing/slip_prints.h"
#include "support/fixture.h"
#include "support/print_server.h"
#include "support/recording_printers.h"

using namespace testing_support;

namespace {

class FailingPrintDeviceTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    if (!PrintServer::installed()) GTEST_SKIP() << "the machine has no CUPS scheduler";
    ASSERT_TRUE(server.start());
    // No folder of that name: the scheduler cannot open the device's file.
    ASSERT_TRUE(server.add_queue("Dead_Device", "/nonexistent-folder/out.prn"));
    ASSERT_TRUE(server.add_queue("File_Device", output.filePath("out.prn")));
    ASSERT_TRUE(server.add_failing_queue("Off_Retry", "retry-job", 1));
    ASSERT_TRUE(server.add_failing_queue("Off_Stop", "stop-printer", 1));
    ASSERT_TRUE(server.add_failing_queue("Late_Abort", "abort-job", 2));
    ASSERT_TRUE(server.add_queue("Paused", output.filePath("paused.prn")));
    ASSERT_TRUE(server.pause("Paused"));
    ASSERT_TRUE(server.add_slow_queue("Slow", 5));
    platform::install_printers(nullptr);
    core::session().unit_short_name = "某医院";
  }
  void TearDown() override {
    delete table.preview();
    platform::install_printers(nullptr);
    AppFixture::TearDown();
  }

  void fill_grid(int lines = 1) {
    grid.set_column_count(3);
    grid.set_row_count(1);
    grid.put_cell(0, 0, "序号");
    grid.put_cell(0, 1, "试剂名称");
    grid.put_cell(0, 2, "数量");
    if (lines == 1) {
      grid.append_rows({{"1", "乙肝表面抗原", "2"}});
      return;
    }
    // Names of characters never repeated: each adds its glyph to the slip's file, a hundred
    // lines some 650 KB, more than a local socket holds.
    QList<QStringList> rows;
    for (int i = 0; i < lines; ++i) {
      QString name;
      for (int k = 0; k < 20; ++k) name += QChar(0x4E00 + i * 20 + k);
      rows.append({QString::number(i + 1), name, "2"});
    }
    grid.append_rows(rows);
  }
  // A loss slip of `lines` lines in the preview.
  void open_loss_slip(int lines = 1) {
    fill_grid(lines);
    ASSERT_TRUE(
        printing::print_slip(printing::SlipKind::Loss, db(), table, {&grid, false, 0, {}, {}, 0, "x", 25}, nullptr));
    ASSERT_NE(table.preview(), nullptr);
  }

  // Prints the preview through Qt's print dialog, as the keeper meets it: `act` runs on it 300 ms
  // after it opened; it is cancelled unless `act` closed it.
  void in_qts_print_dialog(const std::function<void(QPrintDialog&)>& act) {
    const std::unique_ptr<platform::Desktop> qt = platform::make_qt_desktop();
    desktop->printer_choices.push_back([&](QPrinter& printer) {
      QTimer::singleShot(300, [act] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
        if (dialog->isVisible()) dialog->reject();
      });
      return qt->choose_printer(printer, table.preview());
    });
    click_print(*table.preview());
  }

  PrintServer server;
  QTemporaryDir output;
  platform::PrintTable table;
  platform::Grid grid;
};

TEST_F(FailingPrintDeviceTest, ASlipOrReportWhoseJobIsStoppedSaysSoAndIsNotLogged) {
  fill_grid();
  const struct {
    const char* what;
    std::function<bool()> open;
    QStringList log;
  } cases[] = {
      {"loss slip",
       [&] {
         return printing::print_slip(printing::SlipKind::Loss, db(), table, {&grid, false, 0, {}, {}, 0, "x", 25},
                                     nullptr);
       },
       {"试剂报损|打印报损报表"}},
      {"stock report", [&] { return printing::print_stock_report(table, grid, "库存查询", 25, nullptr); }, {}},
  };
  for (const auto& c : cases) {
    db().exec("DELETE FROM 用户操作信息");
    QFile::remove(output.filePath("out.prn"));
    ASSERT_TRUE(c.open()) << c.what;
    ASSERT_NE(table.preview(), nullptr) << c.what;
    desktop->messages.clear();
    desktop->printer_choices.push_back(choose_printer_named("Dead_Device"));
    click_print(*table.preview());
    ASSERT_EQ(desktop->messages.size(), 1u) << c.what;
    EXPECT_EQ(desktop->messages[0].text,
              "[Dead_Device]不能打印（打印任务被打印系统停止），本次打印没有完成，请检查打印机！")
        << c.what;
    EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning) << c.what;
    EXPECT_TRUE(log_items().isEmpty()) << c.what;
    EXPECT_EQ(server.active_jobs("Dead_Device"), 0) << c.what;
    ASSERT_NE(table.preview(), nullptr) << c.what;
    EXPECT_TRUE(table.preview()->isVisible()) << c.what;

    // A queue whose device writes takes it as before; it is logged once printed, and once only.
    desktop->printer_choices.push_back(choose_printer_named("File_Device"));
    click_print(*table.preview());
    // Followed to its end: printed, and nothing more said.
    EXPECT_TRUE(QTest::qWaitFor([] { return platform::followed_jobs() == 0; }, 15000)) << c.what;
    EXPECT_EQ(desktop->messages.size(), 1u) << c.what << ": " << desktop->last_message().toStdString();
    EXPECT_EQ(log_items(), c.log) << c.what;
    EXPECT_GT(QFileInfo(output.filePath("out.prn")).size(), 0) << c.what;
  }
}

TEST_F(FailingPrintDeviceTest, ASlipWhoseJobIsHeldWaitingOrAbortedLaterIsToldAndNotLogged) {
  const struct {
    const char* queue;
    bool at_once;  // seen as the job is handed over: the preview stays open for another printer
    const char* reason;
  } cases[] = {
      {"Off_Retry", false, "打印任务被打印系统挂起：打印机没有就绪（未开机或未连接）"},
      // Stopped by its error policy, not paused by hand.
      {"Off_Stop", false, "打印机已停止，打印任务在等待：打印机出错"},
      {"Late_Abort", false, "打印任务出错中止"},
      {"Paused", true, "打印机已停止，打印任务在等待：打印机已暂停"},
  };
  for (const auto& c : cases) {
    open_loss_slip();
    desktop->messages.clear();
    desktop->printer_choices.push_back(choose_printer_named(c.queue));
    click_print(*table.preview());
    if (!c.at_once) {
      // The preview closes as the job is handed over; the keeper hears once it will not print.
      EXPECT_TRUE(table.preview() == nullptr || !table.preview()->isVisible()) << c.queue;
      EXPECT_TRUE(desktop->messages.empty()) << c.queue;
      EXPECT_TRUE(QTest::qWaitFor([&] { return !desktop->messages.empty(); }, 15000)) << c.queue;
      EXPECT_TRUE(QTest::qWaitFor([] { return platform::followed_jobs() == 0; }, 15000)) << c.queue;
    }
    ASSERT_EQ(desktop->messages.size(), 1u) << c.queue;
    EXPECT_EQ(desktop->messages[0].text, QString("[") + c.queue + "]不能打印（" + QString::fromUtf8(c.reason) +
                                             "），本次打印没有完成，请检查打印机！")
        << c.queue;
    EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning) << c.queue;
    EXPECT_TRUE(log_items().isEmpty()) << c.queue;
    // Said not printed, it is cancelled: nothing prints later once the printer is back.
    EXPECT_EQ(server.active_jobs(c.queue), 0) << c.queue;
    if (c.at_once) {
      ASSERT_NE(table.preview(), nullptr) << c.queue;
      EXPECT_TRUE(table.preview()->isVisible()) << c.queue;
    }
    delete table.preview();
  }
}

TEST_F(FailingPrintDeviceTest, APrintServiceGoneIsToldInChinese) {
  open_loss_slip();
  server.stop();
  desktop->printer_choices.push_back(choose_printer_named("File_Device"));
  click_print(*table.preview());
  EXPECT_EQ(
      desktop->last_message(),
      "[File_Device]不能打印（打印服务已停止或无法连接，打印系统没有接收打印任务），本次打印没有完成，请检查打印机！");
  EXPECT_TRUE(log_items().isEmpty());
}

TEST_F(FailingPrintDeviceTest, APrintOnAHungPrintSystemIsRefusedOnThePrinterChosenAndAPdfFileIsWritten) {
  open_loss_slip();
  server.freeze();
  desktop->messages.clear();
  WindowThreadTicks ticks;
  desktop->printer_choices.push_back(choose_printer_named("File_Device"));
  click_print(*table.preview());
  // Given up after seconds of silence, not after libcups's minutes.
  EXPECT_LT(ticks.longest_gap(), 3000) << "the window thread waited on the print system";
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "[File_Device]不能打印（打印系统没有响应），本次打印没有完成，请检查打印服务！");
  EXPECT_TRUE(log_items().isEmpty());
  ASSERT_NE(table.preview(), nullptr);
  EXPECT_TRUE(table.preview()->isVisible());

  // The PDF file is still written, the print system not asked meanwhile.
  const QString pdf = output.filePath("slip.pdf");
  desktop->printer_choices.push_back(choose_pdf_file(pdf));
  click_print(*table.preview());
  EXPECT_LT(ticks.longest_gap(), 3000) << "the window thread waited on the print system";
  EXPECT_GT(QFileInfo(pdf).size(), 0);
  EXPECT_EQ(desktop->messages.size(), 1u) << desktop->last_message().toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !log_items().isEmpty(); }, 2000));
  EXPECT_EQ(log_items(), QStringList{"试剂报损|打印报损报表"});
}

TEST_F(FailingPrintDeviceTest, AHungPrintSystemNeverHoldsTheWindowAndAJobThatPrintsAfterIsLogged) {
  open_loss_slip();
  desktop->messages.clear();
  desktop->printer_choices.push_back(choose_printer_named("Slow"));
  click_print(*table.preview());
  ASSERT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
  // The device takes five seconds over the job; meanwhile the scheduler hangs.
  server.freeze();
  // The window thread's own timer: every turn of its event loop shows, however the print system is.
  QElapsedTimer clock;
  clock.start();
  qint64 last_tick = 0, longest_gap = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longest_gap = std::max(longest_gap, clock.elapsed() - last_tick);
    last_tick = clock.elapsed();
  });
  ticker.start(20);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !desktop->messages.empty(); }, 15000));
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "[Slow]打印系统没有响应，暂时不能确定本次打印是否完成，请检查打印服务！");
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);
  EXPECT_TRUE(log_items().isEmpty());
  EXPECT_LT(longest_gap, 1000) << "the window thread waited on the print system";

  // Answering again, the print system tells the job printed: it is logged, nothing more is said.
  server.thaw();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !log_items().isEmpty(); }, 20000));
  EXPECT_EQ(log_items(), QStringList{"试剂报损|打印报损报表"});
  EXPECT_EQ(server.printed("Slow"), 1);
  EXPECT_EQ(desktop->messages.size(), 1u) << desktop->last_message().toStdString();
  EXPECT_LT(longest_gap, 1000) << "the window thread waited on the print system";
}

TEST_F(FailingPrintDeviceTest, APrintSystemThatHangsWhileQtsPrintDialogIsOpenHoldsNoWindow) {
  open_loss_slip();
  desktop->messages.clear();
  // Qt's own print dialog, as the keeper meets it: File_Device chosen, the scheduler hangs, 打印.
  const std::unique_ptr<platform::Desktop> qt = platform::make_qt_desktop();
  std::optional<WindowThreadTicks> ticks;
  desktop->printer_choices.push_back([&](QPrinter& printer) {
    QTimer::singleShot(300, [&] {
      auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto* names = dialog->findChild<QComboBox*>("printers");
      ASSERT_NE(names, nullptr);
      names->setCurrentIndex(names->findText("File_Device"));
      QTest::qWait(300);
      server.freeze();
      ticks.emplace();
      dialog->accept();
    });
    return qt->choose_printer(printer, table.preview());
  });
  click_print(*table.preview());
  ASSERT_TRUE(ticks.has_value());
  EXPECT_LT(ticks->longest_gap(), 3000) << "the window thread waited on the print system";
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "[File_Device]不能打印（打印系统没有响应），本次打印没有完成，请检查打印服务！");
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);
  EXPECT_TRUE(log_items().isEmpty());
  // Asked once the print system answers again: no job was handed over.
  server.thaw();
  EXPECT_EQ(server.active_jobs("File_Device"), 0);
}

TEST_F(FailingPrintDeviceTest, OnAHungPrintSystemQtsPrintDialogOpensAtOnceWithThePdfFileAlone) {
  open_loss_slip();
  server.freeze();
  desktop->messages.clear();
  const std::unique_ptr<platform::Desktop> qt = platform::make_qt_desktop();
  const QString pdf = output.filePath("slip.pdf");
  QStringList offered;
  desktop->printer_choices.push_back([&](QPrinter& printer) {
    QTimer::singleShot(300, [&] {
      auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto* names = dialog->findChild<QComboBox*>("printers");
      ASSERT_NE(names, nullptr);
      for (int i = 0; i < names->count(); ++i) offered << names->itemText(i);
      // Qt's dialog prints to the file its own field names.
      auto* file = dialog->findChild<QLineEdit*>("filename");
      ASSERT_NE(file, nullptr);
      file->setText(pdf);
      dialog->accept();
    });
    return qt->choose_printer(printer, table.preview());
  });
  WindowThreadTicks ticks;
  click_print(*table.preview());
  EXPECT_LT(ticks.longest_gap(), 3000) << "the window thread waited on the print system";
  EXPECT_EQ(offered.size(), 1) << offered.join(", ").toStdString();
  EXPECT_GT(QFileInfo(pdf).size(), 0);
  EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
}

TEST_F(FailingPrintDeviceTest, AHangBeforeAChangeInQtsPrintDialogHoldsTheWindowOneAskAtMost) {
  const struct {
    const char* what;
    std::function<void(QPrintDialog&)> change;
    const char* printer;  // the one chosen, said not printed
  } cases[] = {
      {"another printer",
       [](QPrintDialog& dialog) {
         auto* names = dialog.findChild<QComboBox*>("printers");
         names->setCurrentIndex(names->findText("Slow"));
       },
       "Slow"},
      {"the printer's properties",
       [](QPrintDialog& dialog) {
         // Qt's properties window, closed as soon as it shows.
         QTimer closer;
         QObject::connect(&closer, &QTimer::timeout, [] {
           QWidget* shown = QApplication::activeModalWidget();
           if (shown && qstrcmp(shown->metaObject()->className(), "QPrintPropertiesDialog") == 0)
             static_cast<QDialog*>(shown)->reject();
         });
         closer.start(50);
         dialog.findChild<QAbstractButton*>("properties")->click();
       },
       "File_Device"},
  };
  for (const auto& c : cases) {
    // Nothing heard of the print system yet.
    platform::install_printers(nullptr);
    open_loss_slip();
    desktop->messages.clear();
    qint64 held = -1;
    in_qts_print_dialog([&](QPrintDialog& dialog) {
      auto* names = dialog.findChild<QComboBox*>("printers");
      ASSERT_NE(names, nullptr);
      names->setCurrentIndex(names->findText("File_Device"));
      server.freeze();
      const WindowThreadTicks ticks;
      c.change(dialog);
      held = ticks.longest_gap();
      dialog.accept();
    });
    EXPECT_GE(held, 0) << c.what;
    EXPECT_LT(held, 3000) << c.what << ": the window thread waited on the print system";
    ASSERT_EQ(desktop->messages.size(), 1u) << c.what;
    EXPECT_EQ(desktop->messages[0].text,
              QString("[") + c.printer + "]不能打印（打印系统没有响应），本次打印没有完成，请检查打印服务！")
        << c.what;
    server.thaw();
    delete table.preview();
  }
}

TEST_F(FailingPrintDeviceTest, APdfFileFromQtsDialogLeftOpenOnAHungPrintSystemAsksItNothing) {
  open_loss_slip();
  server.freeze();
  desktop->messages.clear();
  const QString pdf = output.filePath("slip.pdf");
  std::optional<WindowThreadTicks> ticks;
  in_qts_print_dialog([&](QPrintDialog& dialog) {
    // Open past the while the print system is known silent and not asked.
    QTest::qWait(10500);
    auto* file = dialog.findChild<QLineEdit*>("filename");
    ASSERT_NE(file, nullptr);
    file->setText(pdf);
    ticks.emplace();
    dialog.accept();
  });
  ASSERT_TRUE(ticks.has_value());
  EXPECT_LT(ticks->longest_gap(), 3000) << "the window thread waited on the print system";
  EXPECT_GT(QFileInfo(pdf).size(), 0);
  EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
}

TEST_F(FailingPrintDeviceTest, AHangAfterTheJobWasCreatedIsToldAndTheJobSaidGivenUpOnceThePrintSystemAnswers) {
  const struct {
    const char* what;
    int lines;
    int operation;  // the request the print system hangs after, or inside
    qint64 within;
  } cases[] = {
      // The document waits in the socket for an answer that never comes.
      {"before the document", 1, IPP_OP_CREATE_JOB, -1},
      // The local socket fills and takes no more of it.
      {"before a large document", 100, IPP_OP_CREATE_JOB, -1},
      {"in the middle of a large document's data", 100, IPP_OP_SEND_DOCUMENT, 64 * 1024},
  };
  for (const auto& c : cases) {
    platform::install_printers(nullptr);
    open_loss_slip(c.lines);
    HangingProxy proxy(server, c.operation, c.within);
    ASSERT_TRUE(proxy.start());
    desktop->messages.clear();
    desktop->printer_choices.push_back(choose_printer_named("File_Device"));
    const WindowThreadTicks ticks;
    click_print(*table.preview());
    EXPECT_LT(ticks.longest_gap(), 3000) << c.what << ": the window thread waited on the print system";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !desktop->messages.empty(); }, 15000)) << c.what;
    ASSERT_EQ(desktop->messages.size(), 1u) << c.what;
    EXPECT_EQ(desktop->messages[0].text,
              "[File_Device]打印系统没有响应，暂时不能确定本次打印是否完成，请检查打印服务！")
        << c.what;

    // Answering again, the print system still waits for the document: the job is said given up
    // by the program and cancelled.
    proxy.answer_again();
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop->messages.size() > 1; }, 15000)) << c.what;
    ASSERT_EQ(desktop->messages.size(), 2u) << c.what;
    EXPECT_EQ(desktop->messages[1].text,
              "[File_Device]不能打印（打印系统没有响应，软件已放弃送出打印内容），本次打印没有完成，请检查打印服务！")
        << c.what;
    EXPECT_EQ(desktop->messages[1].flags, platform::kIconWarning);
    EXPECT_TRUE(log_items().isEmpty()) << c.what;
    EXPECT_EQ(server.active_jobs("File_Device"), 0) << c.what;
    EXPECT_LT(ticks.longest_gap(), 3000) << c.what << ": the window thread waited on the print system";
    delete table.preview();
  }
}

TEST_F(FailingPrintDeviceTest, ADocumentThePrintSystemRefusesAsItIsHandedOverLeavesNoJobBehind) {
  // Taken as the document of the job created, then refused: no printer here reads it.
  const QString file = output.filePath("unknown.bin");
  QFile unknown(file);
  ASSERT_TRUE(unknown.open(QIODevice::WriteOnly));
  QByteArray bytes(20000, '\0');
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7919 % 251);
  ASSERT_EQ(unknown.write(bytes), bytes.size());
  unknown.close();
  const platform::PrintOutcome outcome = platform::printers().print_file("File_Device", "slip", file, {});
  EXPECT_FALSE(outcome.printed);
  EXPECT_EQ(outcome.reason, "打印机不支持打印内容的格式");
  EXPECT_EQ(server.requests("Send-Document"), 1);
  // The job created for it is cancelled: it never waits for a document.
  EXPECT_EQ(server.active_jobs("File_Device"), 0);
}

TEST_F(FailingPrintDeviceTest, QtsOwnRequestsGiveUpOnAHungPrintSystemWithinSeconds) {
  // Found answering: Qt's requests on this thread wait as long as the program's own.
  ASSERT_FALSE(platform::printers().silent());
  server.freeze();
  QElapsedTimer clock;
  clock.start();
  // Two requests: the first gives up after its wait, the second after libcups's second.
  EXPECT_TRUE(QPrinterInfo::defaultPrinterName().isEmpty());
  EXPECT_LT(clock.elapsed(), 6000) << "libcups's own connection waited on the print system";
}

TEST_F(FailingPrintDeviceTest, APrintSystemFoundSilentIsNotAskedAgainForAWhile) {
  server.freeze();
  EXPECT_TRUE(platform::printers().silent());
  server.thaw();
  // The print system answers again; nothing more is asked of it meanwhile.
  ASSERT_GE(server.active_jobs("File_Device"), 0);
  const int asked = server.requests("CUPS-Get-Default");
  EXPECT_TRUE(platform::printers().silent());
  EXPECT_FALSE(platform::printers().reachable());
  EXPECT_TRUE(platform::printers().printer_names().isEmpty());
  EXPECT_EQ(server.requests("CUPS-Get-Default"), asked);
}

TEST_F(FailingPrintDeviceTest, ASlipWhoseJobTheRestartedSchedulerForgotIsSaidAsNotKnown) {
  platform::set_unknown_job_wait(1000);
  open_loss_slip();
  desktop->messages.clear();
  desktop->printer_choices.push_back(choose_printer_named("Slow"));
  click_print(*table.preview());
  // Killed while the device works on the slip, the scheduler comes back without the job.
  ASSERT_TRUE(server.restart_forgetting_jobs());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !desktop->messages.empty(); }, 15000));
  platform::set_unknown_job_wait(10 * 60 * 1000);
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text,
            "[Slow]打印系统无法告知打印任务是否完成，不能确定本次打印是否完成，请检查打印机！");
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);
  EXPECT_TRUE(log_items().isEmpty());
}

}  // namespace
