#pragma once
// Purchase templates (模块名称) and the reagents linked to them (关联): listing, creating,
// renaming and deleting templates, linking and unlinking reagents and their tests per person.
// Every change checks the owner rule itself, inside its transaction, whatever the window shows.
#include <QString>
#include <optional>
#include <vector>

#include "platform/database.h"
#include "purchasing/order_history_data.h"

namespace purchasing {

// 模块类型 of the three kinds of template.
inline const QString kHeadcountTemplate = QStringLiteral("按体检");
inline const QString kCustomTemplate = QStringLiteral("自定义");
inline const QString kDepartmentTemplate = QStringLiteral("按部门");

// Who opened the template window.
inline const QString kTemplateOpenerMain = QStringLiteral("主界面");
inline const QString kTemplateOpenerDepartment = QStringLiteral("部门界面");

// The tree's kind items and the type each stands for.
inline const QString kHeadcountKindCaption = QStringLiteral("按体检人数采购模块");
inline const QString kCustomKindCaption = QStringLiteral("自定义采购模块");
inline const QString kDepartmentKindCaption = QStringLiteral("部门自定义模块");
// The type of a kind caption; empty for any other text.
QString template_type_of_caption(const QString& caption);

struct TemplateRow {
  qint64 id = 0;
  QString name;
};
// The templates of one type, in pinyin order of their names.
std::vector<TemplateRow> templates_of_type(const platform::Database& db, const QString& type, bool* ok = nullptr);

// The template's 生成人员; empty when it has none or there is no such template.
QString template_creator(const platform::Database& db, qint64 template_id, bool* ok = nullptr);

// The owner rule: the administrator, or the user who made the template.
bool may_change_template(const Actor& actor, const QString& creator);

enum class TemplateWrite {
  Done,
  Blank,          // the name is empty
  Duplicate,      // another template of the type has the name
  TooLong,        // the name is longer than its column
  NotOwner,       // neither the administrator nor the template's creator
  Missing,        // no such template (or link)
  AlreadyLinked,  // the reagent is linked to the template already
  Deleted,        // the template or reagent a link names was deleted meanwhile; nothing was written
  Failed,         // nothing was written
};

struct TemplateOutcome {
  TemplateWrite status = TemplateWrite::Failed;
  qint64 key = 0;    // the new row's key
  QString creator;   // the template's creator, for a NotOwner refusal
  QString refusal = {};  // Deleted: what the keeper is told
};

// A new template of the type made by the actor.
TemplateOutcome create_template(platform::Database& db, const QString& type, const QString& name, const Actor& actor);
// A new name, unique within the type (the template's own name may be kept).
TemplateOutcome rename_template(platform::Database& db, qint64 template_id, const QString& type, const QString& name,
                                const Actor& actor);
// The template and its links, together.
TemplateOutcome delete_template(platform::Database& db, qint64 template_id, const Actor& actor);

// ---- links ----

struct TemplateLink {
  qint64 id = 0;
  qint64 reagent_id = 0;
  qint64 tests = 0;
  QString group, name, specification, unit, maker_name;  // empty when the reagent or maker is gone
};
// The template's links in key order.
std::vector<TemplateLink> template_links(const platform::Database& db, qint64 template_id, bool* ok = nullptr);

// The reagents a template of a kind may take: those received at least once and in use;
// headcount and department templates only those with tests per package, by group.
enum class CandidateSet { None, Custom, Counted };
CandidateSet candidate_set(const QString& opener, const QString& kind_caption);

// What a search text looks for, told by its first character once spaces are gone and full-width
// characters made half-width.
enum class LinkSearch { Everything, Name, Pinyin, Nothing };
LinkSearch link_search_of(const QString& typed);

struct LinkCandidate {
  qint64 reagent_id = 0;
  QString group, name, specification, unit, maker_name;
};
// The candidates of the set that contain the typed text (as typed) in the searched column, in
// pinyin order (counted ones by group first).
std::vector<LinkCandidate> link_candidates(const platform::Database& db, CandidateSet set, const QString& typed,
                                           bool* ok = nullptr);

// Links the reagent with 测试 1 and logs it; key = the new link. The template and the reagent must
// still be stored.
TemplateOutcome link_reagent(platform::Database& db, qint64 template_id, const QString& template_name,
                             qint64 reagent_id, const QString& reagent_name, const Actor& actor);
// Removes the link and logs it.
TemplateOutcome unlink_reagent(platform::Database& db, qint64 link_id, const QString& template_name,
                               const QString& reagent_name, const Actor& actor);
// Tests per person of a link: a whole number of at least 1.
std::optional<qint64> link_tests_of(const QString& text);
TemplateOutcome set_link_tests(platform::Database& db, qint64 link_id, qint64 tests, const Actor& actor);
// The stored tests of a link; nullopt when it is gone or cannot be read.
std::optional<qint64> stored_link_tests(const platform::Database& db, qint64 link_id);

}  // namespace purchasing
