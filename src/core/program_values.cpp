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
  release_globals();
  ProgramValues& v = program_values();
  v = ProgramValues{};
  // Members 3-6 are the four margins; 8, 9 and 16 start at 1.
  v.page_settings = {0, 0, 230, 230, 230, 230, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  v.main_barcode_control = new platform::BarcodeControl();
  v.editor_barcode_control = new platform::BarcodeControl();
}

void release_globals() {
  ProgramValues& v = program_values();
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
