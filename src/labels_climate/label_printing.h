#pragma once
// Barcode labels of received batches: what a label says and where, the preview panel, and the
// label run's jobs, one 48 x 25 mm job per copy on the stored label printer.
#include <QFrame>
#include <QPoint>
#include <QString>
#include <optional>
#include <vector>

#include "catalogue/barcode_print.h"

class QPainter;
class QRectF;

namespace platform {
class Grid;
}

namespace labels_climate {

// The label panel's size in pixels; labels are laid out on it and printed stretched over the paper.
inline constexpr int kLabelPanelWidth = 230;
inline constexpr int kLabelPanelHeight = 128;
// Where the barcode stands on the panel.
inline constexpr int kBarcodeLeft = 3, kBarcodeTop = 5, kBarcodeWidth = 210, kBarcodeHeight = 70;

struct LabelContent {
  QString barcode;
  QString reagent_name;
  QString received;  // "YYYY-MM-DD"
  QString expiry;    // "YYYY-MM-DD"
  QString receiver;
  QString copy;  // "3/10" on a printed label, empty on the preview
};

// The label as its panel composes it: the barcode and the texts at their places, each text kept
// short of the next one and of the paper's edge. The printed label puts the name 2 pixels higher
// and adds the copy number, which the receiver's name then stops before.
catalogue::LabelDrawing label_drawing(const LabelContent& label, bool printed);

// Draws the whole printed label (barcode and texts) over the paper.
void paint_printed_label(QPainter& painter, const QRectF& paper, const LabelContent& label);

// The barcode page's drawing panel: white, the label's texts around the barcode control that
// sits inside it. Empty until a label is shown.
class LabelPanel : public QFrame {
 public:
  explicit LabelPanel(QWidget* parent = nullptr);
  void show_label(const LabelContent& label, bool printed = false);
  void clear_label();
  const std::optional<LabelContent>& label() const { return label_; }
  bool printed() const { return printed_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<LabelContent> label_;
  bool printed_ = false;
};

// Columns of the barcode list the labels read.
namespace label_column {
inline constexpr int kName = 1, kTick = 2, kCopies = 3, kReceived = 4, kExpiry = 7, kBarcode = 8, kReceiver = 10;
}

// A list row's label as the preview shows it (no copy number).
LabelContent label_of_row(const platform::Grid& grid, int row);

// The whole copies a "份数" text asks for: its leading number truncated toward zero, none below 1.
int whole_copies(const QString& copies_text);

// The ticked rows of the list in list order, those asking for at least one copy with their labels.
struct LabelRun {
  struct Row {
    LabelContent label;
    int copies = 0;
  };
  int ticked_rows = 0;
  std::vector<Row> rows;
  qint64 total = 0;  // labels to print
};
LabelRun plan_label_run(const platform::Grid& grid);
// The printed label of copy k of c: "k/c" after "编号:".
LabelContent numbered_label(const LabelContent& label, int copy, int copies);

}  // namespace labels_climate
