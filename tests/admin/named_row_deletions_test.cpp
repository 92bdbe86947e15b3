// Every column the schema lists as naming a row, walked from the list itself: a row naming a fresh
// row of the target is written, and the program's own deletion of that target is asked to delete
// it. What the column declares must happen: a refusal with both rows as they were and nothing
// logged, the claim set empty, the naming row gone with it, or the name kept as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "admin/users_data.h"
#include "catalogue/lookup_data.h"
#include "catalogue/partner_data.h"
#include "catalogue/reagent_data.h"
#include "department/department_order_data.h"
#include "movements/drawn_movement_data.h"
#include "purchasing/order_history_data.h"
#include "purchasing/template_data.h"
#include "receiving/order_receiving_data.h"
#include "receiving/receipt_slip_data.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"
#include "support/fixture.h"
#include "support/store_seed.h"

namespace {

using schema::OnDelete;
using schema::Target;
using testing_support::StoreSeed;

// The common answer the program's differing status types are reduced to, so that one switch can
// judge every deletion. No declared behaviour expects Other, so a deletion that fails for some
// further reason fails the test whatever the column declares.
enum class Outcome { Deleted, InUse, Other };

// What a naming column can hold of a target: number columns are given the key, text columns the
// name. Movements are made with an empty name, because their deletions ask for the key alone.
struct Named {
  // The walk goes on only with a key above 0, so a make that yields no row stops the test before
  // anything is inserted or deleted.
  qint64 key = 0;
  QString name;  // the lookup value's text, the row's name
};

// How a test makes a row of the target that nothing names, and how the program deletes one.
struct Deletion {
  // Runs again for each pair of naming column and deletion, in the same database. After a refusal
  // the earlier target is still stored, so a make must cope with rows of the same name left by
  // earlier rounds.
  std::function<Named(platform::Database&)> make;
  // Gets both key and name, because some deletions ask for the two together and others for just
  // one of them.
  std::function<Outcome(platform::Database&, const Named&)> remove;
};

// Status is deduced from all three arguments, so callers must pass a real std::optional of the
// same enum; a bare value or std::nullopt would not compile. An empty optional means the deletion
// has no answer that counts as in use, and then whatever is not the deleted status becomes Other.
template <typename Status>
Outcome outcome(Status status, Status deleted, std::optional<Status> in_use) {
  if (status == deleted) return Outcome::Deleted;
  return in_use && status == *in_use ? Outcome::InUse : Outcome::Other;
}

// Both lambdas copy the category, since they are run long after this function has returned. The
// category is also part of the texts, so category 3 works with 留用3 and 被删3.
Deletion lookup_deletion(int category) {
  return {[category](platform::Database& db) {
            // The last value of a category is never deleted: another one stays.
            StoreSeed seed(db);
            seed.lookup(category, QStringLiteral("留用%1").arg(category), 8);
            const QString text = QStringLiteral("被删%1").arg(category);
            return Named{seed.lookup(category, text, 9), text};
          },
          [category](platform::Database& db, const Named& n) {
            // The category given here must be the one the value was seeded under, which is why a
            // single captured number serves both halves.
            return outcome(catalogue::remove_lookup_value(db, category, QStringLiteral("字段"), int(n.key)),
                           catalogue::LookupStatus::Done, std::optional(catalogue::LookupStatus::InUse));
          }};
}

// One mode steers both halves: it picks which kind of partner is seeded and which kind the
// deletion addresses. With different modes the key would be looked for among the wrong partners.
Deletion partner_deletion(catalogue::PartnerMode mode) {
  return {
      [mode](platform::Database& db) {
        StoreSeed seed(db);
        const QString name = QStringLiteral("被删公司");
        return Named{mode == catalogue::PartnerMode::Supplier ? seed.supplier(name) : seed.manufacturer(name), name};
      },
      [mode](platform::Database& db, const Named& n) {
        return outcome(catalogue::remove_partner(db, mode, n.key, n.name), catalogue::PartnerStatus::Done,
                       std::optional(catalogue::PartnerStatus::InUse));
      }};
}

// Acts in the template and order line deletions. Its name is the same one those seeded rows carry
// as their maker or orderer.
const purchasing::Actor kAdministrator{QStringLiteral("管理员"), true};

// The program's deletions of each target; a target no window deletes is listed apart.
std::multimap<Target, Deletion> deletions() {
  // A multimap, because a target can be deleted in more than one way: movements and department
  // orders have two entries each, order lines three. Every entry is tried against every column
  // that names its target, so a deletion that forgets one column is caught even if its sibling
  // remembers it.
  std::multimap<Target, Deletion> d;
  // Each category is a target of its own, so a column that refers to one category is tested only
  // with the deletion of a value of that category.
  for (int category = 1; category <= 5; ++category)
    d.emplace(schema::lookup_target(category), lookup_deletion(category));
  d.emplace(Target::Supplier, partner_deletion(catalogue::PartnerMode::Supplier));
  d.emplace(Target::Maker, partner_deletion(catalogue::PartnerMode::Manufacturer));
  d.emplace(Target::Reagent,
            Deletion{[](platform::Database& db) {
                       return Named{StoreSeed(db).reagent({QStringLiteral("被删试剂")}), QStringLiteral("被删试剂")};
                     },
                     [](platform::Database& db, const Named& n) {
                       return outcome(catalogue::delete_reagent(db, n.key, n.name), catalogue::DeleteOutcome::Deleted,
                                      std::optional(catalogue::DeleteOutcome::InUse));
                     }});
  // A receipt cancelled, and an issue.
  d.emplace(Target::Movement,
            Deletion{[](platform::Database& db) {
                       // A receipt cannot be seeded alone: its reagent and supplier are made
                       // first, and the movement key that receive returns is the target.
                       StoreSeed seed(db);
                       const qint64 reagent = seed.reagent({QStringLiteral("入库试剂")});
                       return Named{seed.receive({reagent, seed.supplier(QStringLiteral("入库公司"))}).movement, {}};
                     },
                     [](platform::Database& db, const Named& n) {
                       return outcome(receiving::cancel_receipt(db, n.key, QStringLiteral("撤消入库")).status,
                                      platform::WriteStatus::Done, std::optional(platform::WriteStatus::InUse));
                     }});
  // Second way for a movement to go. The issue draws on a batch, so a receipt of quantity 2 is
  // seeded first and its movement key handed over as the batch; the target is the issue, not that
  // receipt.
  d.emplace(
      Target::Movement,
      Deletion{
          [](platform::Database& db) {
            StoreSeed seed(db);
            const qint64 reagent = seed.reagent({QStringLiteral("出库试剂")});
            const qint64 batch =
                seed.receive({.reagent = reagent, .supplier = seed.supplier(QStringLiteral("出库公司")), .quantity = 2})
                    .movement;
            return Named{seed.issue({.batch = batch}), {}};
          },
          [](platform::Database& db, const Named& n) {
            // Here Confirmed is the status that counts as in use. A column that refuses the
            // deletion of a movement must therefore bring InUse from the receipt's cancellation
            // and Confirmed from this one.
            return outcome(movements::cancel_drawn_movement(db, n.key, movements::MovementKind::Issuing,
                                                            QStringLiteral("试剂出库"), QStringLiteral("撤消")),
                           movements::DrawnChangeStatus::Done, std::optional(movements::DrawnChangeStatus::Confirmed));
          }});
  d.emplace(Target::User,
            Deletion{[](platform::Database& db) {
                       return Named{StoreSeed(db).user({QStringLiteral("被删用户")}), QStringLiteral("被删用户")};
                     },
                     [](platform::Database& db, const Named& n) {
                       return outcome(admin::remove_user(db, int(n.key), n.name), admin::UserStatus::Done,
                                      std::optional(admin::UserStatus::InUse));
                     }});
  // The in-use argument is empty, so this deletion can only give Deleted or Other. If a column
  // naming a template were declared Refuse, the test would fail until a refusing status is mapped
  // here.
  d.emplace(Target::Module,
            Deletion{[](platform::Database& db) {
                       return Named{
                           db.insert("INSERT INTO 模块名称 (名称, 模块类型, 生成人员) VALUES ('模板', '1', '管理员')"),
                           QStringLiteral("模板")};
                     },
                     [](platform::Database& db, const Named& n) {
                       return outcome(purchasing::delete_template(db, n.key, kAdministrator).status,
                                      purchasing::TemplateWrite::Done, std::optional<purchasing::TemplateWrite>());
                     }});
  d.emplace(Target::DepartmentOrder,
            Deletion{[](platform::Database& db) {
                       // Stored as submitted, the state that the deletion called below is for; the
                       // other entry for this target stores an order being edited.
                       return Named{db.insert("INSERT INTO 部门订单表 (订单状态, 订单名称) VALUES (?, '申领')",
                                              {department::kOrderSubmitted}),
                                    QStringLiteral("申领")};
                     },
                     [](platform::Database& db, const Named& n) {
                       return outcome(department::delete_submitted_department_order(db, n.key).status,
                                      department::OrderWrite::Done, std::optional<department::OrderWrite>());
                     }});
  // A department's own request, deleted while it is edited.
  d.emplace(Target::DepartmentOrder,
            Deletion{[](platform::Database& db) {
                       // Department 7 in the row must equal the 7 passed to the deletion below, so
                       // that the request is deleted as the department's own.
                       return Named{db.insert("INSERT INTO 部门订单表 (部门ID, 订单状态, 订单名称) VALUES (7, ?, '编辑')",
                                              {department::kOrderEditing}),
                                    QStringLiteral("编辑")};
                     },
                     [](platform::Database& db, const Named& n) {
                       return outcome(
                           department::delete_department_order(db, n.key, 7, department::kAdministratorUserId).status,
                           department::OrderWrite::Done, std::optional<department::OrderWrite>());
                     }});
  // An order line deleted alone, with its whole order, or as an open line on receiving.
  const auto order_line = [](platform::Database& db) {
    // Shared by the three order line deletions. The line is stored as not audited and not
    // received, and its name is the order number D1, which the first two deletions need.
    return Named{db.insert("INSERT INTO 订单明细 (订单号, 下单人员, 审核, 转入库) VALUES ('D1', '管理员', ?, ?)",
                           {purchasing::kOrderNotAudited, schema::kOrderNotReceived}),
                 QStringLiteral("D1")};
  };
  d.emplace(Target::OrderLine, Deletion{order_line, [](platform::Database& db, const Named& n) {
                                          return outcome(
                                              purchasing::delete_order_line(db, n.key, n.name, kAdministrator).status,
                                              purchasing::OrderWrite::Done, std::optional<purchasing::OrderWrite>());
                                        }});
  // Only the order number is passed, not the line's key: the line has to disappear as part of
  // order D1.
  d.emplace(Target::OrderLine, Deletion{order_line, [](platform::Database& db, const Named& n) {
                                          return outcome(
                                              purchasing::delete_stored_order(db, n.name, kAdministrator).status,
                                              purchasing::OrderWrite::Done, std::optional<purchasing::OrderWrite>());
                                        }});
  // This deletion returns a count instead of a status. Exactly 1 means the one requested line
  // went; 0 or any other count becomes Other, and InUse cannot arise.
  d.emplace(Target::OrderLine, Deletion{order_line, [](platform::Database& db, const Named& n) {
                                          return receiving::delete_open_order_lines(db, {n.key}) == 1 ? Outcome::Deleted
                                                                                                       : Outcome::Other;
                                        }});
  return d;
}

// Targets no window deletes: a record point is kept with its readings.
const Target kNeverDeleted[] = {Target::RecordPoint};

// Where a naming row is found again: its table, the column that names the target, and the table's
// key column. All three come from the schema list and are put into SQL text as identifiers.
struct Place {
  QString table, column, key;
};

// Reads the store directly, so that the test does not rest on the status a deletion reports about
// itself.
class NamedRowDeletionsTest : public testing_support::AppFixture {
 protected:
  // Whether the target's row is stored.
  bool stored(Target target, const Named& n) {
    // Targets that have a table entry are counted by key in that table. Comparing with 1 makes a
    // failed or empty count read as not stored.
    if (const schema::TargetTable* t = schema::target_table(target))
      return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                             .arg(QString::fromUtf8(t->table), QString::fromUtf8(t->key)),
                         {n.key})
                 .toInt() == 1;
    // Reached by a target without a table entry, which is taken to be a row of 试剂基础设置. A new
    // target stored elsewhere needs an entry in target_table, or its key would be looked up in the
    // wrong table.
    return db().scalar("SELECT COUNT(*) FROM 试剂基础设置 WHERE 试剂基础设置ID = ?", {n.key}).toInt() == 1;
  }
  // The naming row's value in the column: invalid when the row is gone, null when emptied.
  QVariant naming_value(const Place& p, qint64 row) {
    // Table and column names cannot be bound as parameters, so they are filled into the text; the
    // row's key is bound.
    const platform::ResultSet rs =
        db().query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(p.column, p.table, p.key), {row});
    EXPECT_TRUE(rs.ok());
    // A stored null is returned as the text "<null>", so it cannot be confused with the invalid
    // QVariant that stands for a missing row. Release expects the first, GoesWith the second.
    return rs.empty() ? QVariant() : rs.value(0, 0).isNull() ? QVariant(QStringLiteral("<null>")) : rs.value(0, 0);
  }
};

// Three nested walks: tables, their columns that refer to a target, and the deletions of that
// target. Each round makes a fresh target and a fresh naming row, so a new column in the schema is
// tested without a change here.
TEST_F(NamedRowDeletionsTest, EveryDeclaredColumnRefusesReleasesGoesOrKeepsItsNameAsDeclared) {
  const std::multimap<Target, Deletion> all = deletions();
  int walked = 0;
  for (const schema::Table& table : schema::tables()) {
    if (table.dropped != 0) continue;
    QString key;
    // A separate pass, because the key column may be listed after the column being tested. The
    // name stays empty if the table has no key column.
    for (const schema::Column& c : table.columns)
      if (c.type == schema::ColumnType::Key) key = QString::fromUtf8(c.name);
    for (const schema::Column& column : table.columns) {
      if (column.refers == Target::None) continue;
      const Place place{QString::fromUtf8(table.name), QString::fromUtf8(column.name), key};
      SCOPED_TRACE((place.table + "." + place.column).toStdString());
      // All deletions of this target. For a target with none the range is empty, the inner loop
      // does not run, and the column passes only if its target is listed in kNeverDeleted.
      const auto [first, last] = all.equal_range(column.refers);
      if (first == last) {
        EXPECT_NE(std::find(std::begin(kNeverDeleted), std::end(kNeverDeleted), column.refers), std::end(kNeverDeleted))
            << "no deletion of the target it names";
      }
      // Without a key column the naming row could be neither read back nor removed after the
      // round.
      ASSERT_FALSE(key.isEmpty());
      for (auto deletion = first; deletion != last; ++deletion) {
        const Named named = deletion->second.make(db());
        ASSERT_GT(named.key, 0);
        // For a column naming a supplier, a text column is given 被删公司, while a column of another
        // type is given the new row's key.
        const bool by_text = column.type == schema::ColumnType::Text;
        const QVariant value = by_text ? QVariant(named.name) : QVariant(named.key);
        // Only the naming column is filled, so the table must accept a row with everything else
        // left to its default; otherwise the assertion below shows the database's error.
        const qint64 row =
            db().insert(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(place.table, place.column), {value});
        ASSERT_GT(row, 0) << db().last_error().toStdString();
        // Read back instead of reusing the bound value, since the store may return it in another
        // type or form. Later comparisons are then between two reads of the same column.
        const QVariant before = naming_value(place, row);
        // Taken after both rows exist, so entries from seeding or from earlier rounds do not count
        // against a refusal.
        const QStringList logged = log_items();
        const Outcome got = deletion->second.remove(db(), named);
        // Exactly what the schema declares for the column decides which of the four results is
        // demanded.
        switch (column.on_delete) {
          case OnDelete::Refuse:
            EXPECT_EQ(got, Outcome::InUse);
            EXPECT_TRUE(stored(column.refers, named));
            EXPECT_EQ(naming_value(place, row), before);
            EXPECT_EQ(log_items(), logged);
            break;
          case OnDelete::Release:
            EXPECT_EQ(got, Outcome::Deleted);
            EXPECT_FALSE(stored(column.refers, named));
            EXPECT_EQ(naming_value(place, row), QVariant(QStringLiteral("<null>")));
            break;
          case OnDelete::GoesWith:
            EXPECT_EQ(got, Outcome::Deleted);
            EXPECT_FALSE(stored(column.refers, named));
            // Invalid means that the query found no row, which a merely emptied column would not
            // give.
            EXPECT_FALSE(naming_value(place, row).isValid());
            break;
          case OnDelete::ShownDeleted:
            EXPECT_EQ(got, Outcome::Deleted);
            EXPECT_FALSE(stored(column.refers, named));
            // The target is gone, yet the naming row still holds what was written, so it can go on
            // showing the name.
            EXPECT_EQ(naming_value(place, row), before);
            break;
        }
        // The next column starts from a store where nothing names a row made here.
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(place.table, key), {row}));
        // Counts pairs of column and deletion, not columns: a column that names an order line adds
        // three.
        ++walked;
      }
    }
  }
  // Guards against an empty pass: if the schema list yielded no naming column, no check above
  // would have run.
  EXPECT_GT(walked, 0);
}

}  // namespace
