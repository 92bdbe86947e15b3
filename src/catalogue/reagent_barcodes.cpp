/*
 * Makes barcode numbers from a supplied source of draws, tests them against the database and
 * writes them to reagents. The single number and the batch share one search loop; only the batch
 * stores anything, so a single number is not reserved until its caller saves it.
 */
#include "catalogue/reagent_barcodes.h"

#include <random>

#include "core/operation_log.h"
#include "core/write_access.h"
#include "catalogue/reagent_data.h"
#include "platform/barcode_control.h"
#include "platform/database.h"

namespace catalogue {

BarcodeDraw random_barcode_draw() {
  // Seeded once: re-seeding from the clock on every draw repeats numbers within one tick.
  static std::mt19937 engine{std::random_device{}()};
  // The engine is static, so the returned functions continue one common sequence.
  return [] {
    std::uniform_int_distribution<int> five_digits(10000, 99999);
    return five_digits(engine);
  };
}

QString barcode_for_draw(int five_digits) {
  // Seven prefix digits and five drawn ones make the twelve that the check digit is computed from;
  // a draw of 42 would be padded to 00042.
  const QString first = kReagentBarcodePrefix + QString::number(five_digits).rightJustified(5, QLatin1Char('0'));
  const auto check = platform::ean13_check_digit(first);
  return check ? first + QString::number(*check) : QString();
}

QString draw_free_barcode(const platform::Database& db, const BarcodeDraw& draw) {
  for (int i = 0; i < kMaxBarcodeDraws; ++i) {
    const QString candidate = barcode_for_draw(draw());
    if (candidate.size() != 13) continue;
    // Only a definite "not in use" matches; an empty answer from a failed lookup differs from
    // false and leads to another draw.
    if (barcode_in_use(db, candidate) == std::optional<bool>(false)) return candidate;
  }
  return {};
}

QString new_reagent_barcode(const platform::Database& db, const BarcodeDraw& draw) {
  return draw_free_barcode(db, draw).left(12);
}

BatchBarcodeOutcome define_batch_barcodes(platform::Database& db, const std::vector<qint64>& ids,
                                          const BarcodeDraw& draw) {
  BatchBarcodeOutcome outcome;
  platform::Transaction t(db, core::acting_user());
  if (!t.active()) return outcome;
  // Numbers given earlier in the batch are already in the table, so later draws see them taken.
  for (qint64 id : ids) {
    const QString code = draw_free_barcode(db, draw);
    // A reagent that fails is listed and the loop goes on, so ok can be true with some left
    // unnumbered.
    if (!code.isEmpty() && write_reagent_barcode(db, id, code))
      outcome.numbered.emplace_back(id, code);
    else
      outcome.not_numbered.push_back(id);
  }
  core::write_operation_log(db, kReagentLogCategory, QStringLiteral("批量定义试剂条码信息"));
  // The collected numbers are dropped here, since without the commit none of them were stored.
  if (!t.commit()) return BatchBarcodeOutcome{};
  outcome.ok = true;
  return outcome;
}

}  // namespace catalogue
