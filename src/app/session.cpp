/*
 * Holds the program's one Session, created on the first call.
 */
#include "app/session.h"

namespace app {

Session& session() {
  static Session s;
  return s;
}

}  // namespace app
