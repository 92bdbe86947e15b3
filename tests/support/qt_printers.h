#pragma once
// Qt values in failure messages as readable text; without these gtest prints a QString's bytes.
// Force-included into every test source (tests/CMakeLists.txt), so a comparison needs no include.
// Global namespace: gtest finds PrintTo by argument-dependent lookup, and Qt's types live here.
#include <QDebug>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << '{';
  for (qsizetype i = 0; i < list.size(); ++i) {
    *os << (i ? ", " : " ");
    PrintTo(list[i], os);
  }
  *os << (list.isEmpty() ? "}" : " }");
}

// The type travels with the value: QVariant(2) and QVariant("2") differ in a comparison.
inline void PrintTo(const QVariant& v, std::ostream* os) {
  QString text;
  QDebug(&text).nospace() << v;
  *os << text.toStdString();
}
