#include "catalogue/catalogue_values.h"

namespace catalogue {

CatalogueValues& catalogue_values() {
  static CatalogueValues v;
  return v;
}

}  // namespace catalogue
