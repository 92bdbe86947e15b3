/*
 * Owns the one record of run-wide values, built on first use, along with the lifetime of the two
 * barcode controls it points to.
 */
#include "core/program_values.h"

#include "platform/barcode_control.h"

// Resources of a static library must be registered by name, outside any namespace.
static void register_app_resources() { Q_INIT_RESOURCE(resources); }

namespace core {

ProgramValues& program_values() {
  static ProgramValues values;
  return values;
}

void init_globals() {
  // The assignment below overwrites the pointers without deleting what they point to, so controls
  // from an earlier call go first.
  release_globals();
  ProgramValues& v = program_values();
  v = ProgramValues{};
  v.page_settings = platform::PrintSettings{};
  v.page_settings.margin_left = v.page_settings.margin_top = 230;
  v.page_settings.margin_right = v.page_settings.margin_bottom = 230;
  v.page_settings.scale = 0;
  v.main_barcode_control = new platform::BarcodeControl();
  v.editor_barcode_control = new platform::BarcodeControl();
}

void release_globals() {
  ProgramValues& v = program_values();
  // A QPointer turns null when its object is destroyed elsewhere, so a control already gone is not
  // deleted twice.
  delete v.main_barcode_control.data();
  delete v.editor_barcode_control.data();
  v.main_barcode_control = nullptr;
  v.editor_barcode_control = nullptr;
}

void load_app_resources() {
  static const bool loaded = (register_app_resources(), true);
  (void)loaded;
}

}  // namespace core
