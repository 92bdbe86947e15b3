#pragma once
// Values the catalogue windows hand each other: set by the opener just before it loads a window.
#include <QByteArray>
#include <QString>

namespace catalogue {

struct CatalogueValues {
  int lookup_category = 0;     // tree position LookupFieldWindow selects when it opens
  QString lookup_opener;       // "主窗口" or "试剂编辑窗口": whose combo boxes to reload
  QString preview_caption;     // CertificatePreviewWindow's title
  QByteArray preview_picture;  // the picture's bytes
};

CatalogueValues& catalogue_values();

}  // namespace catalogue
