/*
 * Keeps one instance each of the shared values and the event source, built on first call.
 */
#include "catalogue/catalogue_values.h"

namespace catalogue {

CatalogueValues& catalogue_values() {
  static CatalogueValues v;
  return v;
}

}  // namespace catalogue

#include "catalogue/catalogue_events.h"

namespace catalogue {

CatalogueEvents& catalogue_events() {
  static CatalogueEvents e;
  return e;
}

}  // namespace catalogue
