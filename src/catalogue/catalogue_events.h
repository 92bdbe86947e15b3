#pragma once
// Tells open pages that master data changed, so that they reload their own lists.
#include <QObject>

namespace catalogue {

class CatalogueEvents : public QObject {
  Q_OBJECT
 signals:
  // A supplier or manufacturer was added, changed or deleted.
  void suppliers_changed();
  void manufacturers_changed();
  // A reagent was added, changed or deleted.
  void reagents_changed();
  // A value of a lookup category (lookup_data.h) was added, renamed or deleted.
  void lookup_values_changed(int category);
};

CatalogueEvents& catalogue_events();

}  // namespace catalogue
