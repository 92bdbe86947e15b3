#pragma once
// Reagent barcode numbers: "9625168", five random digits and the EAN-13 check digit, unique in
// 试剂信息表.条形码; and the batch definition that numbers a list of reagents.
#include <QString>
#include <functional>
#include <vector>

namespace platform {
class Database;
}

namespace catalogue {

inline const QString kReagentBarcodePrefix = QStringLiteral("9625168");
// A taken candidate is drawn again, up to this many draws in all.
inline constexpr int kMaxBarcodeDraws = 200;

// Gives a number from 10000 to 99999.
using BarcodeDraw = std::function<int()>;
// The program's generator, seeded once per run.
BarcodeDraw random_barcode_draw();

// "9625168" + the five digits + the check digit.
QString barcode_for_draw(int five_digits);

// A free 13-digit number, or an empty text when every draw was taken (or could not be tested:
// a number whose uniqueness is unknown is never handed out).
QString draw_free_barcode(const platform::Database& db, const BarcodeDraw& draw);
// The first twelve digits of a free number (the editor's barcode box adds the thirteenth), or
// an empty text.
QString new_reagent_barcode(const platform::Database& db, const BarcodeDraw& draw = random_barcode_draw());

struct BatchBarcodeOutcome {
  bool ok = false;  // false: the batch was rolled back, nothing changed
  std::vector<std::pair<qint64, QString>> numbered;  // reagent and its new 13-digit number
  std::vector<qint64> not_numbered;                  // no free number, or the reagent is gone
};
// Gives every listed reagent a new number in one transaction, with the log row
// "批量定义试剂条码信息".
BatchBarcodeOutcome define_batch_barcodes(platform::Database& db, const std::vector<qint64>& ids,
                                          const BarcodeDraw& draw = random_barcode_draw());

}  // namespace catalogue
