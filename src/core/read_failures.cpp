#include "core/read_failures.h"

#include "core/connection.h"

namespace core {

void ReadFailures::report() {
  if (holds_ > 0) {
    held_ = true;
    return;
  }
  report_read_failure(db_, window_);
}

ReadFailures::Hold::~Hold() {
  if (--failures_.holds_ > 0 || !failures_.held_) return;
  failures_.held_ = false;
  report_read_failure(failures_.db_, failures_.window_);
}

}  // namespace core
