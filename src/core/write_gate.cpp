/*
 * Keeps registered controls disabled while at least one named read stands as failed, and restores
 * each one's wanted state when the last failure clears.
 */
#include "core/write_gate.h"

#include <QObject>
#include <QVariant>

namespace core {

WriteGate::WriteGate(std::initializer_list<QObject*> controls) { guard(controls); }

void WriteGate::guard(std::initializer_list<QObject*> controls) {
  // Widgets and actions both have the "enabled" property.
  for (QObject* control : controls)
    if (control) controls_.push_back({control, control->property("enabled").toBool()});
  apply();
}

bool WriteGate::read(const QString& name, bool ok) {
  const bool was_open = open();
  if (ok)
    failed_.remove(name);
  else
    failed_.insert(name);
  // Controls change only when the gate itself flips: with A and B failed, A succeeding leaves them
  // off.
  if (open() != was_open) apply();
  return ok;
}

void WriteGate::set_enabled(QObject* control, bool enabled) {
  for (Control& c : controls_)
    if (c.object == control) c.wanted = enabled;
  apply();
}

void WriteGate::apply() {
  for (const Control& c : controls_)
    if (c.object) c.object->setProperty("enabled", open() && c.wanted);
}

}  // namespace core
