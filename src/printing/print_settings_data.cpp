/*
 * Fetches a report's title and footer with one query by ID; an existing row is used as stored,
 * even if its texts are empty, and otherwise the schema supplies both.
 */
#include "printing/print_settings_data.h"

#include "platform/database.h"
#include "schema/schema.h"

namespace printing {

ReportHeaderFooter read_report_header_footer(platform::Database& db, int report_id) {
  const platform::ResultSet rows =
      db.query(QStringLiteral("SELECT 表头, 底部 FROM 报表打印设置 WHERE ID = ?"), {report_id});
  if (rows.ok() && !rows.empty()) return {rows.text(0, 0), rows.text(0, 1)};
  const schema::ReportPrintRow defaults = schema::default_report_print_row(report_id);
  return {defaults.header, defaults.footer};
}

}  // namespace printing
