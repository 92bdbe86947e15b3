/*
 * Keeps purchase templates in 模块名称 and the reagents linked to them in 关联, and finds the reagents
 * that can be linked. A write opens a transaction, makes its checks inside it, changes the data
 * and commits last; returning earlier leaves the change uncommitted. For an existing template,
 * check_owner supplies the outcome that the write then returns, with the status overwritten if a
 * later step fails. Changing or removing a link looks up its template in the table, so the owner
 * rule applies to the template that really holds the link. For the search, candidate_set picks the
 * pool of reagents and link_search_of the way the typed text is matched.
 */
#include "purchasing/template_data.h"

#include "core/named_rows.h"
#include "core/operation_log.h"
#include "core/write_access.h"
#include "platform/pinyin.h"
#include "platform/texts.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"

namespace purchasing {

namespace {

const QString kLogCategory = QStringLiteral("采购订单");

// The owner rule against the stored template, inside the caller's transaction.
TemplateOutcome check_owner(const platform::Database& db, qint64 template_id, const Actor& actor) {
  const platform::ResultSet rs =
      db.query(QStringLiteral("SELECT 生成人员 FROM 模块名称 WHERE ID = ?"), {template_id});
  // An empty outcome stands for a failed read, which is kept apart from a template that no longer
  // exists.
  if (!rs.ok()) return {};
  if (rs.empty()) return {TemplateWrite::Missing, 0, {}};
  const QString creator = rs.text(0, 0);
  // The creator goes back with the refusal, so the caller can say whose template it is.
  if (!may_change_template(actor, creator)) return {TemplateWrite::NotOwner, 0, creator};
  // Done means here that the check was passed, not that anything was written; callers go on with
  // this outcome as their own result.
  return {TemplateWrite::Done, 0, creator};
}

// The name is free within the type; another template than `own_id` holding it is a duplicate.
TemplateWrite check_name(const platform::Database& db, const QString& type, const QString& name, qint64 own_id) {
  // Trimming serves this test alone: a name of blanks is refused, but the comparison below uses
  // the name as passed.
  if (name.trimmed().isEmpty()) return TemplateWrite::Blank;
  if (!schema::texts_fit(QStringLiteral("模块名称"), {QStringLiteral("名称")}, {name})) return TemplateWrite::TooLong;
  // Leaving out own_id lets a template be renamed to the name it already has. create_template
  // passes 0, which matches no new key, as it takes keys of 0 or less for a failed insert.
  const QVariant taken = db.scalar(
      QStringLiteral("SELECT COUNT(*) FROM 模块名称 WHERE 模块类型 = ? AND 名称 = ? AND ID <> ?"), {type, name, own_id});
  // COUNT(*) yields a row even when nothing matches, so an invalid value can only come from a
  // failed read.
  if (!taken.isValid()) return TemplateWrite::Failed;
  return taken.toLongLong() > 0 ? TemplateWrite::Duplicate : TemplateWrite::Done;
}

// The link's template; 0 when there is no such link, -1 on a failed read.
qint64 template_of_link(const platform::Database& db, qint64 link_id) {
  const platform::ResultSet rs = db.query(QStringLiteral("SELECT 模块ID FROM 关联 WHERE ID = ?"), {link_id});
  if (!rs.ok()) return -1;
  return rs.empty() ? 0 : rs.integer(0, 0);
}

}  // namespace

// A caption that is none of the three gives a null string.
QString template_type_of_caption(const QString& caption) {
  if (caption == kHeadcountKindCaption) return kHeadcountTemplate;
  if (caption == kCustomKindCaption) return kCustomTemplate;
  if (caption == kDepartmentKindCaption) return kDepartmentTemplate;
  return {};
}

std::vector<TemplateRow> templates_of_type(const platform::Database& db, const QString& type, bool* ok) {
  std::vector<TemplateRow> templates = db.rows_of<TemplateRow>(
      QStringLiteral("SELECT ID, 名称 FROM 模块名称 WHERE 模块类型 = ? ORDER BY ID"), {type},
      [](const platform::Row& row) {
        return TemplateRow{row.integer(0), row.text(1)};
      },
      ok);
  platform::sort_by_pinyin(templates, [](const TemplateRow& t) { return t.name; });
  return templates;
}

QString template_creator(const platform::Database& db, qint64 template_id, bool* ok) {
  const platform::ResultSet rs = db.query(QStringLiteral("SELECT 生成人员 FROM 模块名称 WHERE ID = ?"), {template_id});
  if (ok) *ok = rs.ok();
  // The result is empty for a failed read, a missing template and a blank creator alike; ok
  // singles out the failed read.
  return rs.ok() && !rs.empty() ? rs.text(0, 0) : QString();
}

bool may_change_template(const Actor& actor, const QString& creator) {
  // Names are compared exactly, including letter case; an administrator may change a template
  // whoever created it.
  return actor.administrator || actor.name == creator;
}

TemplateOutcome create_template(platform::Database& db, const QString& type, const QString& name, const Actor& actor) {
  // A type other than the three known ones is refused before a transaction is opened.
  if (type != kHeadcountTemplate && type != kCustomTemplate && type != kDepartmentTemplate) return {};
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  if (const TemplateWrite named = check_name(db, type, name, 0); named != TemplateWrite::Done) return {named, 0, {}};
  const QStringList columns = {QStringLiteral("名称"), QStringLiteral("模块类型"), QStringLiteral("生成人员")};
  const QVariantList values = {name, type, actor.name};
  // check_name has measured the name alone; this also measures the type and the creator's name
  // against their columns.
  if (!schema::texts_fit(QStringLiteral("模块名称"), columns, values)) return {TemplateWrite::TooLong, 0, {}};
  const qint64 id = db.insert(QStringLiteral("INSERT INTO 模块名称 (名称, 模块类型, 生成人员) VALUES (?, ?, ?)"), values);
  // The commit is tried only with a valid key, so a failed insert is never committed.
  if (id <= 0 || !tx.commit()) return {};
  return {TemplateWrite::Done, id, actor.name};
}

// The type must be the template's own: it is not read from the table, and it decides among which
// names a duplicate is looked for. The stored type is left as it is.
TemplateOutcome rename_template(platform::Database& db, qint64 template_id, const QString& type, const QString& name,
                                const Actor& actor) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  TemplateOutcome out = check_owner(db, template_id, actor);
  if (out.status != TemplateWrite::Done) return out;
  if (const TemplateWrite named = check_name(db, type, name, template_id); named != TemplateWrite::Done) {
    // Only the status is replaced, so the creator found by check_owner still reaches the caller.
    out.status = named;
    return out;
  }
  // The conditions run from left to right and stop at the first failure, so the commit is reached
  // only when exactly one row was changed.
  if (!db.exec(QStringLiteral("UPDATE 模块名称 SET 名称 = ? WHERE ID = ?"), {name, template_id}) ||
      db.changes() != 1 || !tx.commit())
    out.status = TemplateWrite::Failed;
  return out;
}

// The owner check comes before anything is removed. Clearing the links, deleting the row and
// committing then follow as one chain, and a failure at any point reports Failed without a commit.
TemplateOutcome delete_template(platform::Database& db, qint64 template_id, const Actor& actor) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  TemplateOutcome out = check_owner(db, template_id, actor);
  if (out.status != TemplateWrite::Done) return out;
  // Its links go with it.
  if (core::clear_for_deletion(db, schema::Target::Module, {template_id}) != core::Deletion::Free ||
      !db.exec(QStringLiteral("DELETE FROM 模块名称 WHERE ID = ?"), {template_id}) || db.changes() != 1 || !tx.commit())
    out.status = TemplateWrite::Failed;
  return out;
}

// ---------------------------------------------------------------- links

std::vector<TemplateLink> template_links(const platform::Database& db, qint64 template_id, bool* ok) {
  // The left joins keep a link whose reagent row is gone, so it still shows in the list and its ID
  // can be used to remove it.
  return db.rows_of<TemplateLink>(
      QStringLiteral("SELECT l.ID, l.试剂ID, l.测试, r.组别, r.试剂名称, r.规格, r.单位, m.名称 "
                     "FROM 关联 l LEFT JOIN 试剂信息表 r ON r.试剂ID = l.试剂ID LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID "
                     "WHERE l.模块ID = ? ORDER BY l.ID"),
      {template_id},
      [](const platform::Row& row) {
        TemplateLink l;
        l.id = row.integer(0);
        l.reagent_id = row.integer(1);
        l.tests = row.integer(2);
        l.group = row.text(3);
        l.name = row.text(4);
        l.specification = row.text(5);
        l.unit = row.text(6);
        l.maker_name = row.text(7);
        return l;
      },
      ok);
}

// Opener and caption have to fit together: the main opener with the department caption gives None,
// and so does the department opener with the custom caption.
CandidateSet candidate_set(const QString& opener, const QString& kind_caption) {
  if (opener == kTemplateOpenerMain) {
    if (kind_caption == kHeadcountKindCaption) return CandidateSet::Counted;
    if (kind_caption == kCustomKindCaption) return CandidateSet::Custom;
  } else if (opener == kTemplateOpenerDepartment && kind_caption == kDepartmentKindCaption) {
    return CandidateSet::Counted;
  }
  return CandidateSet::None;
}

LinkSearch link_search_of(const QString& typed) {
  // The text is normalised before it is classed, so leading blanks do not decide the kind of
  // search.
  const QString key = platform::half_width(platform::without_blanks(typed));
  if (key.isEmpty()) return LinkSearch::Everything;
  // The first character alone decides: "a试" is a pinyin search, "试a" a name search.
  const ushort c = key.at(0).unicode();
  if (c >= 0x80) return LinkSearch::Name;
  // 65 to 122 runs from 'A' to 'z' and includes the six signs between 'Z' and 'a', such as '[' and
  // '_'.
  if (c >= 65 && c <= 122) return LinkSearch::Pinyin;
  // What remains is ASCII outside that range, so text starting with a digit, such as "5ml", finds
  // nothing.
  return LinkSearch::Nothing;
}

std::vector<LinkCandidate> link_candidates(const platform::Database& db, CandidateSet set, const QString& typed,
                                           bool* ok) {
  // Set before the early return below, which reads nothing: an empty list from there is an answer,
  // not a failure.
  if (ok) *ok = true;
  const LinkSearch search = link_search_of(typed);
  if (set == CandidateSet::None || search == LinkSearch::Nothing) return {};
  // A reagent qualifies if it is in use and has at least one receiving row in 试剂变动. EXISTS keeps
  // it to one row however often it was received, where a join would repeat it.
  QString sql = QStringLiteral(
      "SELECT r.试剂ID, r.组别, r.试剂名称, r.规格, r.单位, m.名称 "
      "FROM 试剂信息表 r LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID "
      "WHERE r.停用 = ? AND EXISTS (SELECT 1 FROM 试剂变动 w WHERE w.变动标志 = ? AND w.试剂ID = r.试剂ID)");
  // These fill the two marks in the base statement; a search pattern is appended after them
  // because its condition is added at the end.
  QVariantList params{schema::kReagentInUse, schema::kFlagReceiving};
  // The counted pool is narrowed to reagents with a 测试 above 0; the custom pool takes the others
  // too.
  if (set == CandidateSet::Counted) sql += QStringLiteral(" AND r.测试 > 0");
  if (search == LinkSearch::Name) {
    sql += QStringLiteral(" AND r.试剂名称 LIKE ? ESCAPE '\\'");
    params << platform::like_contains_pattern(typed);
  } else if (search == LinkSearch::Pinyin) {
    // Pinyin codes match whatever the letters' case, on every engine.
    sql += QStringLiteral(" AND UPPER(r.拼音代码) LIKE ? ESCAPE '\\'");
    params << platform::like_contains_pattern(typed.toUpper());
  }
  // The reagent ID gives a fixed order to reagents that are equal in pinyin order.
  sql += QStringLiteral(" ORDER BY ") + schema::reagent_pinyin_order() + QStringLiteral(", r.试剂ID");
  std::vector<LinkCandidate> candidates = db.rows_of<LinkCandidate>(
      sql, params,
      [](const platform::Row& row) {
        LinkCandidate c;
        c.reagent_id = row.integer(0);
        c.group = row.text(1);
        c.name = row.text(2);
        c.specification = row.text(3);
        c.unit = row.text(4);
        c.maker_name = row.text(5);
        return c;
      },
      ok);
  // Counted reagents come by group, the groups in pinyin order.
  if (set == CandidateSet::Counted)
    platform::sort_by_pinyin(candidates, [](const LinkCandidate& c) { return c.group; });
  return candidates;
}

TemplateOutcome link_reagent(platform::Database& db, qint64 template_id, const QString& template_name,
                             qint64 reagent_id, const QString& reagent_name, const Actor& actor) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  // IDs are checked together with the names the caller passed, before the owner rule. A refusal
  // text goes back with the status Deleted, while a check that could not be made gives an empty
  // outcome.
  const core::NamedRowsCheck named = core::check_named_rows(
      db, {{schema::Target::Module, template_id, template_name}, {schema::Target::Reagent, reagent_id, reagent_name}},
      QStringLiteral("关联"));
  if (!named.ok) return {};
  if (!named.refusal.isEmpty()) return {TemplateWrite::Deleted, 0, {}, named.refusal};
  TemplateOutcome out = check_owner(db, template_id, actor);
  if (out.status != TemplateWrite::Done) return out;
  // A reagent is linked to a template at most once through here; a repeat is reported as
  // AlreadyLinked and leaves the existing link's 测试 untouched.
  const QVariant linked = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 关联 WHERE 模块ID = ? AND 试剂ID = ?"),
                                    {template_id, reagent_id});
  if (!linked.isValid()) return {TemplateWrite::Failed, 0, out.creator};
  if (linked.toLongLong() > 0) return {TemplateWrite::AlreadyLinked, 0, out.creator};
  // A new link starts with a 测试 of 1, which set_link_tests can change later.
  out.key = db.insert(QStringLiteral("INSERT INTO 关联 (试剂ID, 测试, 模块ID) VALUES (?, ?, ?)"),
                      {reagent_id, 1, template_id});
  if (out.key <= 0) return {TemplateWrite::Failed, 0, out.creator};
  core::write_operation_log(db, kLogCategory,
                            QStringLiteral("向[") + template_name + QStringLiteral("]关联[") + reagent_name +
                                QStringLiteral("]试剂"));
  // Builds a new outcome because out already carries the inserted key, which must not reach the
  // caller when the commit fails.
  if (!tx.commit()) return {TemplateWrite::Failed, 0, out.creator};
  return out;
}

TemplateOutcome unlink_reagent(platform::Database& db, qint64 link_id, const QString& template_name,
                               const QString& reagent_name, const Actor& actor) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  // The template comes from the link's own row; the names passed in serve only the log text.
  const qint64 template_id = template_of_link(db, link_id);
  if (template_id < 0) return {};
  if (template_id == 0) return {TemplateWrite::Missing, 0, {}};
  TemplateOutcome out = check_owner(db, template_id, actor);
  if (out.status != TemplateWrite::Done) return out;
  // The log row is written only once exactly one link has been deleted, so a link that vanished in
  // the meantime leaves no entry.
  if (!db.exec(QStringLiteral("DELETE FROM 关联 WHERE ID = ?"), {link_id}) || db.changes() != 1) {
    out.status = TemplateWrite::Failed;
    return out;
  }
  core::write_operation_log(db, kLogCategory,
                            QStringLiteral("从[") + template_name + QStringLiteral("]删除[") + reagent_name +
                                QStringLiteral("]试剂"));
  if (!tx.commit()) out.status = TemplateWrite::Failed;
  return out;
}

// Accepts whole numbers from 1 to 2147483647: " 12 " gives 12, while "0", "1.5" and "2147483648"
// give nothing.
std::optional<qint64> link_tests_of(const QString& text) {
  bool ok = false;
  const qint64 n = text.trimmed().toLongLong(&ok);
  // The column is a 32-bit integer on every engine.
  if (!ok || n < 1 || n > 2147483647) return std::nullopt;
  return n;
}

// Writes the number as given, so typed text has to go through link_tests_of first. Unlike linking
// and unlinking, this writes no log row.
TemplateOutcome set_link_tests(platform::Database& db, qint64 link_id, qint64 tests, const Actor& actor) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  const qint64 template_id = template_of_link(db, link_id);
  if (template_id < 0) return {};
  if (template_id == 0) return {TemplateWrite::Missing, 0, {}};
  TemplateOutcome out = check_owner(db, template_id, actor);
  if (out.status != TemplateWrite::Done) return out;
  if (!db.exec(QStringLiteral("UPDATE 关联 SET 测试 = ? WHERE ID = ?"), {tests, link_id}) || db.changes() != 1 ||
      !tx.commit())
    out.status = TemplateWrite::Failed;
  return out;
}

std::optional<qint64> stored_link_tests(const platform::Database& db, qint64 link_id) {
  const platform::ResultSet rs = db.query(QStringLiteral("SELECT 测试 FROM 关联 WHERE ID = ?"), {link_id});
  // A failed read and a missing link both give nothing, and the caller cannot tell them apart.
  if (!rs.ok() || rs.empty()) return std::nullopt;
  return rs.integer(0, 0);
}

}  // namespace purchasing
