#pragma once
// The statements of the settings window: the laboratory settings row (enciphered with the
// settings key) and the printed headers and footers of the reports.
#include <QString>
#include <optional>
#include <vector>

#include "core/refusal.h"
#include "platform/database.h"

namespace admin {

struct SettingsView {
  QString unit_name;
  QString unit_short_name;
  bool startup_warning = false;  // JSCK reads "加载窗口"
};

// Deciphered DWMC, YJDM and JSCK of the settings row (empty when there is none); *ok false when
// it could not be read.
SettingsView read_settings_view(const platform::Database& db, const QString& settings_key, bool* ok = nullptr);
// The stored near-expiry days as typed; empty when they cannot be read (*ok false when the query
// failed).
QString read_expiry_days_text(const platform::Database& db, const QString& settings_key, bool* ok = nullptr);

struct ReportPrintRow {
  int id = 0;
  QString name;
  QString header;
  QString footer;
};

// Every row of 报表打印设置 in stored order; *ok false when they could not be read.
std::vector<ReportPrintRow> list_report_print_settings(const platform::Database& db, bool* ok = nullptr);
// nullopt when there is no such row or it could not be read (*ok false).
std::optional<ReportPrintRow> read_report_print_setting(const platform::Database& db, int id, bool* ok = nullptr);
// TooLong for a text longer than its column, NotFound when the row is gone.
platform::WriteResult save_report_header_footer(platform::Database& db, int id, const QString& header,
                                                const QString& footer);

platform::WriteResult save_startup_warning(platform::Database& db, const QString& settings_key, bool on);

// The days' number: the text's value, fraction cut off toward zero; 0 for no number.
int expiry_days_from_text(const QString& text);
// Empty, not above 0 (1e-7 and below count as 0) or no number: refused with one message.
std::optional<core::Refusal<core::NoField>> validate_expiry_days(const QString& text);
// Stores the days as typed, with the log row "设置失效报警天数为[<text>]天".
platform::WriteResult save_expiry_warning_days(platform::Database& db, const QString& settings_key,
                                               const QString& text);
// TXTS back to its initial "60".
platform::WriteResult reset_expiry_warning_days(platform::Database& db, const QString& settings_key);
// The refusal of a unit name or short name whose enciphered form its column cannot hold.
std::optional<QString> refused_unit_names(const QString& name, const QString& short_name);
// Stores the unit name and short name (TooLong when an enciphered form does not fit), with the log row "设置单位名称为[<name>]简称为[<short>]".
platform::WriteResult save_unit_names(platform::Database& db, const QString& settings_key, const QString& name,
                                      const QString& short_name);

// Empties 运行信息 after a restore.
platform::WriteResult clear_run_information(platform::Database& db);

}  // namespace admin
