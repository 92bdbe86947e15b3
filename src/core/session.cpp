/*
 * Hands all callers the same Session, built on first use.
 */
#include "core/session.h"

namespace core {

Session& session() {
  static Session s;
  return s;
}

}  // namespace core
