/*
 * Gives the editor tests a filled test database and short ways to drive the window. SetUp adds the
 * lookup values and one manufacturer; a test then seeds reagents, opens the editor, which must
 * come after the seeding if they are to be listed at once, and acts through the helpers. The
 * static helpers work on the window's widgets, the others read the database, so a test can compare
 * what is shown with what is stored.
 */
#pragma once
// Shared set-up of the reagent editor tests: two groups, two units, one manufacturer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "catalogue/lookup_data.h"
#include "catalogue/reagent_data.h"
#include "catalogue/reagent_editor_window.h"
#include "platform/combo.h"
#include "platform/grid.h"
#include "platform/pinyin.h"
#include "platform/tree.h"
#include "support/fixture.h"
#include "support/store_seed.h"

namespace reagent_tests {

class ReagentEditorFixture : public testing_support::AppFixture {
 protected:
  // The base set-up runs first because seeding needs its database.
  void SetUp() override {
    AppFixture::SetUp();
    testing_support::StoreSeed seed(db());
    seed.lookup(catalogue::kReagentGroups, "生化", 10);
    seed.lookup(catalogue::kReagentGroups, "血清", 11);
    seed.lookup(catalogue::kUnits, "盒", 12);
    seed.lookup(catalogue::kUnits, "瓶", 13);
    roche = seed.manufacturer("罗氏", "LS");
  }

  std::unique_ptr<catalogue::ReagentEditorWindow> open_editor() {
    auto w = std::make_unique<catalogue::ReagentEditorWindow>();
    EXPECT_TRUE(w->connected());
    return w;
  }

  // Every seeded reagent gets the manufacturer 罗氏 and an upper limit of 10, values that several
  // tests rely on. Returns the new key.
  qint64 seed(const QString& name, const QString& group, const QString& barcode = {}, const QString& status = "1") {
    catalogue::Reagent r;
    r.name = name;
    r.pinyin = platform::make_pinyin_code(name).toUpper();
    r.spec = "100T";
    r.unit = "盒";
    r.group = group;
    r.maker_id = roche;
    r.status = status;
    r.barcode = barcode;
    r.upper_limit = 10;
    return catalogue::add_reagent(db(), r).key;
  }

  static int tree_item(catalogue::ReagentEditorWindow& w, const QString& group) {
    // The bracket belongs to the comparison: captions read like 生化[2], and without it a longer
    // group name with the same beginning would match too.
    for (int i = 0; i < w.树型框_试剂信息->count_items(); ++i)
      if (w.树型框_试剂信息->item_caption(i).startsWith(group + "[")) return i;
    return -1;
  }
  static QStringList listed_names(catalogue::ReagentEditorWindow& w) {
    QStringList names;
    // Row 0 is the heading; column 1 holds the name.
    for (int r = 1; r < w.高级表格_试剂信息->row_count(); ++r) names << w.高级表格_试剂信息->cell_text(r, 1);
    return names;
  }
  static bool pick_row(catalogue::ReagentEditorWindow& w, const QString& name) {
    for (int r = 1; r < w.高级表格_试剂信息->row_count(); ++r)
      if (w.高级表格_试剂信息->cell_text(r, 1) == name) return w.高级表格_试剂信息->select_cell(r, 1);
    return false;
  }
  static void choose(platform::ComboBox* combo, const QString& text) {
    const int i = combo->findText(text);
    // Ends only this helper on failure; the calling test goes on.
    ASSERT_GE(i, 0) << text.toStdString();
    combo->set_current_index(i);
  }
  QString column(qint64 id, const QString& name) {
    // A column name cannot be bound as a parameter, so it is joined into the SQL. NULL comes back
    // as an empty text.
    return db().scalar("SELECT " + name + " FROM 试剂信息表 WHERE 试剂ID = ?", {id}).toString();
  }
  qint64 id_of(const QString& name) {
    // Gives 0 when no reagent has the name.
    return db().scalar("SELECT 试剂ID FROM 试剂信息表 WHERE 试剂名称 = ?", {name}).toLongLong();
  }
  QString last_log() {
    return db().scalar("SELECT 操作类别 || '|' || 操作事项 FROM 用户操作信息 ORDER BY ID DESC LIMIT 1").toString();
  }

  qint64 roche = 0;
};

}  // namespace reagent_tests
