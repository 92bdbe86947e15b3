/*
 * Reads and writes two sets of settings: the KZXX row with ID 1, whose values are enciphered with
 * the key the caller passes in, and the plain rows of 报表打印设置. A reader returns empty values when
 * no row comes back and reports a failed query separately through ok. Updates count the changed
 * rows to tell a stored value from a missing row. The expiry days and the unit names are written
 * in a transaction together with an operation log row, and count as stored only once the commit
 * succeeds.
 */
#include "admin/settings_data.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "core/entry_limits.h"
#include "core/message_titles.h"
#include "core/operation_log.h"
#include "core/write_access.h"
#include "movements/warning_rules.h"
#include "platform/cipher.h"
#include "platform/gbk.h"
#include "platform/texts.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"

namespace admin {
namespace {

// One column of the settings row; the column name is one of the program's own.
platform::WriteResult update_settings_column(platform::Database& db, const char* column, const QString& stored) {
  platform::WriteResult result;
  // A placeholder can stand for a value but not for a column name, so the column is put into the
  // text and only the enciphered value is bound. A failed statement returns the result as
  // constructed.
  if (!db.exec(QStringLiteral("UPDATE KZXX SET %1 = ? WHERE ID = 1").arg(QLatin1String(column)), {stored})) return result;
  result.status = db.changes() == 1 ? platform::WriteStatus::Done : platform::WriteStatus::NotFound;
  return result;
}

}  // namespace

SettingsView read_settings_view(const platform::Database& db, const QString& settings_key, bool* ok) {
  SettingsView v;
  const platform::ResultSet rs = db.query(QStringLiteral("SELECT DWMC, YJDM, JSCK FROM KZXX WHERE ID = 1"));
  // Set before the test for an empty set, so that a caller can tell a missing row (true) from a
  // failed query (false); both give the same empty view.
  if (ok) *ok = rs.ok();
  if (rs.empty()) return v;
  v.unit_name = platform::decrypt_text(rs.text(0, QStringLiteral("DWMC")), settings_key);
  v.unit_short_name = platform::decrypt_text(rs.text(0, QStringLiteral("YJDM")), settings_key);
  // Any text other than the "on" word, including one that does not decipher to it, counts as
  // switched off.
  v.startup_warning = platform::decrypt_text(rs.text(0, QStringLiteral("JSCK")), settings_key) == schema::kStartupWarningOn;
  return v;
}

QString read_expiry_days_text(const platform::Database& db, const QString& settings_key, bool* ok) {
  const platform::ResultSet rs = db.query(QStringLiteral("SELECT TXTS FROM KZXX WHERE ID = 1"));
  if (ok) *ok = rs.ok();
  return rs.empty() ? QString() : platform::decrypt_text(rs.text(0, 0), settings_key);
}

std::vector<ReportPrintRow> list_report_print_settings(const platform::Database& db, bool* ok) {
  std::vector<ReportPrintRow> rows;
  // The positions used in the callback follow the order of the SELECT list, so the two must change
  // together. The vector is returned whatever the outcome; ok tells whether it is complete.
  const bool read = db.for_each(QStringLiteral("SELECT ID, 报表名称, 表头, 底部 FROM 报表打印设置 ORDER BY ID"), {},
                                [&](const QVector<QVariant>& r) {
                                  rows.push_back({r[0].toInt(), r[1].toString(), r[2].toString(), r[3].toString()});
                                });
  if (ok) *ok = read;
  return rows;
}

std::optional<ReportPrintRow> read_report_print_setting(const platform::Database& db, int id, bool* ok) {
  const platform::ResultSet rs =
      db.query(QStringLiteral("SELECT ID, 报表名称, 表头, 底部 FROM 报表打印设置 WHERE ID = ?"), {id});
  if (ok) *ok = rs.ok();
  if (rs.empty()) return std::nullopt;
  return ReportPrintRow{int(rs.integer(0, 0)), rs.text(0, 1), rs.text(0, 2), rs.text(0, 3)};
}

platform::WriteResult save_report_header_footer(platform::Database& db, int id, const QString& header,
                                                const QString& footer) {
  platform::WriteResult result;
  // Checked before the statement runs, so a text that is too long in either column leaves both as
  // they were.
  if (!schema::texts_fit(QStringLiteral("报表打印设置"), {QStringLiteral("表头"), QStringLiteral("底部")}, {header, footer})) {
    result.status = platform::WriteStatus::TooLong;
    return result;
  }
  if (!db.exec(QStringLiteral("UPDATE 报表打印设置 SET 表头 = ?, 底部 = ? WHERE ID = ?"), {header, footer, id}))
    return result;
  result.status = db.changes() == 1 ? platform::WriteStatus::Done : platform::WriteStatus::NotFound;
  result.key = id;
  return result;
}

platform::WriteResult save_startup_warning(platform::Database& db, const QString& settings_key, bool on) {
  return update_settings_column(
      db, "JSCK", platform::encrypt_text(on ? schema::kStartupWarningOn : schema::kStartupWarningOff, settings_key));
}

int expiry_days_from_text(const QString& text) {
  const double days = std::trunc(platform::to_number(text));
  // Clamped before the cast, because converting a double outside the range of int is undefined.
  // "30.9" gives 30, "-5" gives 0 and "3000000000" gives 2147483647.
  return static_cast<int>(std::clamp(days, 0.0, double(std::numeric_limits<int>::max())));
}

std::optional<core::Refusal<core::NoField>> validate_expiry_days(const QString& text) {
  // Both limits are tested on the value before its fraction is cut off. With an upper limit of N
  // days, N.9 still passes and later counts as N, while N + 1 is refused.
  const double days = platform::to_number(text);
  if (text.isEmpty() || days <= platform::kTolerance)
    return core::Refusal<core::NoField>{QStringLiteral("提醒天数不能设置为空或者负数!"), platform::kIconInformation,
                                        core::kTipTitleAscii};
  // Further ahead no list would mean anything, and the day it ends must stay a date.
  if (days >= movements::kMaxNearExpiryDays + 1)
    return core::Refusal<core::NoField>{QStringLiteral("提醒天数不能超过%1天!").arg(movements::kMaxNearExpiryDays),
                                        platform::kIconInformation, core::kTipTitleAscii};
  return std::nullopt;
}

platform::WriteResult save_expiry_warning_days(platform::Database& db, const QString& settings_key,
                                               const QString& text) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  // The text is enciphered as typed, not as the number derived from it, so the window shows the
  // same text again when it next reads the days.
  platform::WriteResult result = update_settings_column(db, "TXTS", platform::encrypt_text(text, settings_key));
  if (!result) return result;
  // A log row that does not fit is lost; the setting stands.
  core::write_operation_log(db, QStringLiteral("软件设置"), QStringLiteral("设置失效报警天数为[") + text + QStringLiteral("]天"));
  // The update has already set Done, so a failed commit must answer with a fresh result instead of
  // that one.
  if (!tx.commit()) return {};
  return result;
}

platform::WriteResult reset_expiry_warning_days(platform::Database& db, const QString& settings_key) {
  return update_settings_column(db, "TXTS", platform::encrypt_text(schema::kDefaultNearExpiryDays, settings_key));
}

std::optional<QString> refused_unit_names(const QString& name, const QString& short_name) {
  // The name is tested before the short name, and the first one that is too long gives the only
  // message.
  for (const auto& [caption, column, text] : {std::tuple{QStringLiteral("单位名称"), QStringLiteral("DWMC"), name},
                                              {QStringLiteral("单位简称"), QStringLiteral("YJDM"), short_name}}) {
    // The limit is the number of plain GBK bytes whose enciphered form still fits the column. Ten
    // Chinese characters count as 20 bytes.
    const int bytes = core::enciphered_entry_bytes(QStringLiteral("KZXX"), column);
    if (platform::gbk_length(text) > bytes) return core::too_long_enciphered_text(caption, bytes);
  }
  return std::nullopt;
}

platform::WriteResult save_unit_names(platform::Database& db, const QString& settings_key, const QString& name,
                                      const QString& short_name) {
  // Enciphered first, because it is the enciphered text that the column has to hold and that
  // texts_fit must measure.
  const QString stored_name = platform::encrypt_text(name, settings_key);
  const QString stored_short_name = platform::encrypt_text(short_name, settings_key);
  if (!schema::texts_fit(QStringLiteral("KZXX"), {QStringLiteral("DWMC"), QStringLiteral("YJDM")},
                         {stored_name, stored_short_name}))
    return {platform::WriteStatus::TooLong};
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  platform::WriteResult result = update_settings_column(db, "DWMC", stored_name);
  // Tried only when the name was stored; if either update fails, the function returns before the
  // commit and without a log row.
  if (result) result = update_settings_column(db, "YJDM", stored_short_name);
  if (!result) return result;
  core::write_operation_log(
      db, QStringLiteral("软件设置"),
      QStringLiteral("设置单位名称为[") + name + QStringLiteral("]简称为[") + short_name + QStringLiteral("]"));
  if (!tx.commit()) return {};
  return result;
}

platform::WriteResult clear_run_information(platform::Database& db) {
  platform::WriteResult result;
  // Changed rows are not counted here: emptying a table that is already empty is Done as well.
  if (db.exec(QStringLiteral("DELETE FROM 运行信息"))) result.status = platform::WriteStatus::Done;
  return result;
}

}  // namespace admin
