#pragma once
// Root writes through any file mode. A test that needs a read-only file or folder runs the
// code under test in a forked child (a death test) that first drops to "nobody", the owner of
// the test's folders; files it must not write are mode 0444, folders 0555.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <filesystem>
#include <QString>

namespace testing_support {

constexpr uid_t kNobody = 65534;

inline bool running_as_root() { return ::geteuid() == 0; }

// In the forked child only.
inline bool drop_to_unprivileged_user() {
  if (!running_as_root()) return true;
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// Makes "nobody" the owner of a folder and everything in it when the test runs as root, so
// that the child that dropped to "nobody" stands where an ordinary user would (no-op otherwise).
inline void hand_over_to_unprivileged_user(const QString& folder) {
  if (!running_as_root()) return;
  const std::filesystem::path root(QFile::encodeName(folder).toStdString());
  ::chown(root.c_str(), kNobody, kNobody);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    ::chown(entry.path().c_str(), kNobody, kNobody);
}

inline void set_mode(const QString& path, mode_t mode) { ::chmod(QFile::encodeName(path).constData(), mode); }

}  // namespace testing_support
