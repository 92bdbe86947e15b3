#pragma once
// Colours are written as 0x00BBGGRR numbers throughout the program; this is the one place that
// turns them into Qt colours.
#include <QColor>
#include <QPalette>
#include <QWidget>

namespace platform {

// Background of the entry box being filled in; the other boxes are white.
inline constexpr int kEntryHighlight = 0xFFA8FF;
inline constexpr int kWhite = 0xFFFFFF;

inline QColor colour_from_bgr(int bgr) {
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

inline int bgr_from_colour(const QColor& colour) {
  return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

// Paints an entry control's (or a container's) text background; children without a palette
// of their own follow it.
inline void set_entry_background(QWidget& widget, int bgr) {
  QPalette p = widget.palette();
  p.setColor(QPalette::Base, colour_from_bgr(bgr));
  widget.setPalette(p);
}

}  // namespace platform
