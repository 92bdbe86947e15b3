#pragma once
// Program-wide values: who is working, and what the windows hand each other.
#include <QString>

namespace core {

struct Session {
  QString current_user_name;
  QString current_user_id;  // decimal text of the user's row key
  QString current_permission_text;
  QString current_user_level;
  int current_department_id = 0;
  QString current_department_name;
  int password_recheck_pending = 1;

  // Laboratory settings read at login.
  int near_expiry_days = 60;
  QString unit_name;
  QString unit_short_name;
};

Session& session();

}  // namespace core
