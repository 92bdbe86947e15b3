#pragma once
// The controls of a window that write what it read (save, add, modify, delete). A read that
// failed leaves blank or stale fields that are not what is stored: the controls stay off until
// the same read succeeds again, so that they are never saved over the stored values.
#include <QPointer>
#include <QSet>
#include <QString>
#include <initializer_list>
#include <vector>

class QObject;

namespace core {

class WriteGate {
 public:
  // Widgets or actions; each keeps the state the window gave it while the gate is open.
  WriteGate(std::initializer_list<QObject*> controls = {});
  WriteGate(const WriteGate&) = delete;
  WriteGate& operator=(const WriteGate&) = delete;

  void guard(std::initializer_list<QObject*> controls);

  // The outcome of the read of that name: a failure stands until that read succeeds. Returns ok.
  bool read(const QString& name, bool ok);
  // No read the controls depend on has failed.
  bool open() const { return failed_.isEmpty(); }
  // The window's own choice for a guarded control; it is on only while the gate is open too.
  void set_enabled(QObject* control, bool enabled);

 private:
  struct Control {
    QPointer<QObject> object;
    bool wanted = true;
  };
  void apply();

  std::vector<Control> controls_;
  QSet<QString> failed_;
};

}  // namespace core
