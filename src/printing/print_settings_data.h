#pragma once
// The header and footer texts of the printed slips and orders (报表打印设置), by report ID.
#include <QString>

namespace platform {
class Database;
}

namespace printing {

// Report IDs in 报表打印设置.
enum ReportId : int {
  kCompactInboundReport = 1,
  kLandscapeInboundReport = 2,
  kOutboundReport = 3,
  kLossReport = 4,
  kPurchaseCompactReport = 5,
  kPurchaseDetailedReport = 6,
};

struct ReportHeaderFooter {
  QString header;  // the title, printed after the unit short name
  QString footer;  // the signature line
};

// The report's row; a missing row (or one that cannot be read) prints with the report's
// default texts, and nothing is written.
ReportHeaderFooter read_report_header_footer(platform::Database& db, int report_id);

}  // namespace printing
