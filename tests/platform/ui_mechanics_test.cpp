// Moving through entry fields by a table of key hops, the field highlight and the busy cursor.
#include <gtest/gtest.h>

#include <vector>

#include <QApplication>
#include <QLineEdit>

#include "platform/busy_cursor.h"
#include "platform/colours.h"
#include "platform/combo.h"
#include "platform/key_hops.h"

namespace {

class KeyHopsTest : public ::testing::Test {
 protected:
  // The widgets get window as their parent, so Qt deletes them with it and the fixture holds plain
  // pointers.
  KeyHopsTest() {
    for (QLineEdit*& box : boxes) box = new QLineEdit(&window);
    combo = new platform::ComboBox(&window);
  }
  QWidget window;
  QLineEdit* boxes[3] = {};
  platform::ComboBox* combo = nullptr;
};

// On a vertical table Enter and Down go to next and Up goes to previous. next_on narrows the
// forward keys, so the first box leaves Down alone and the combo leaves Return alone. A key
// without a hop returns false and must reach no target.
TEST_F(KeyHopsTest, KeysMoveAlongTheTableAndLeaveOthersAlone) {
  using platform::KeyHop;
  QList<QWidget*> arrived;
  int tidied = 0;
  platform::KeyHops hops(
      platform::HopAxis::Vertical,
      {{.field = boxes[0], .next = boxes[1], .next_on = platform::kHopEnter},
       {.field = boxes[1], .next = combo, .previous = boxes[0], .before_next = [&] { ++tidied; }},
       {.field = combo, .next = boxes[2], .previous = boxes[1], .next_on = platform::kHopArrow}},
      [&](QWidget* w) { arrived << w; });
  struct Case {
    QWidget* field;
    int key;
    bool handled;
    QWidget* target;
  };
  // boxes[2] is the target of a hop but has no row of its own, so Return on it is not handled.
  const Case cases[] = {
      {boxes[0], Qt::Key_Return, true, boxes[1]},  {boxes[0], Qt::Key_Down, false, nullptr},
      {boxes[0], Qt::Key_Up, false, nullptr},      {boxes[1], Qt::Key_Enter, true, combo},
      {boxes[1], Qt::Key_Down, true, combo},       {boxes[1], Qt::Key_Up, true, boxes[0]},
      {boxes[1], Qt::Key_Right, false, nullptr},   {combo, Qt::Key_Return, false, nullptr},
      {combo, Qt::Key_Down, true, boxes[2]},       {boxes[2], Qt::Key_Return, false, nullptr},
  };
  for (const Case& c : cases) {
    arrived.clear();
    EXPECT_EQ(hops.handle_key(c.field, c.key), c.handled) << c.field->metaObject()->className() << " " << c.key;
    // Compared as a vector: Qt's own comparison of two empty pointer lists hands memcmp a null.
    const std::vector<QWidget*> expected = c.target ? std::vector<QWidget*>{c.target} : std::vector<QWidget*>{};
    EXPECT_EQ(std::vector<QWidget*>(arrived.begin(), arrived.end()), expected) << c.key;
  }
  // The two forward hops from boxes[1], by Enter and by Down, ran before_next; the hop back by Up
  // did not.
  EXPECT_EQ(tidied, 2);  // only on the way forward
  // Return on the combo was left alone in the table above; with this setting it is reported as
  // handled, while Escape still passes through.
  hops.set_combo_enter_stays(true);
  EXPECT_TRUE(hops.handle_key(combo, Qt::Key_Return));
  EXPECT_FALSE(hops.handle_key(combo, Qt::Key_Escape));
}

TEST_F(KeyHopsTest, HorizontalTablesUseTheSideArrows) {
  QList<QWidget*> arrived;
  platform::KeyHops hops(platform::HopAxis::Horizontal, {{.field = boxes[1], .next = boxes[2], .previous = boxes[0]}},
                         [&](QWidget* w) { arrived << w; });
  EXPECT_FALSE(hops.handle_key(boxes[1], Qt::Key_Down));
  EXPECT_FALSE(hops.handle_key(boxes[1], Qt::Key_Up));
  EXPECT_TRUE(hops.handle_key(boxes[1], Qt::Key_Right));
  EXPECT_TRUE(hops.handle_key(boxes[1], Qt::Key_Left));
  // Exactly two arrivals: the refused Up and Down moved nothing, and Right and Left went to next
  // and previous in the order pressed.
  EXPECT_EQ(arrived, (QList<QWidget*>{boxes[2], boxes[0]}));
}

// Highlighting a field first turns the others of the set white, so at most one of them is
// coloured. The colour is read from the palette's Base role, a line edit's background.
TEST_F(KeyHopsTest, HighlightPaintsOneFieldAndClearsTheRest) {
  platform::FieldHighlight highlight({boxes[0], boxes[1]});
  auto colour = [](QWidget* w) { return platform::bgr_from_colour(w->palette().color(QPalette::Base)); };
  highlight.highlight(boxes[0]);
  highlight.highlight(boxes[1]);
  EXPECT_EQ(colour(boxes[0]), platform::kWhite);
  EXPECT_EQ(colour(boxes[1]), platform::kEntryHighlight);
  highlight.highlight(boxes[2]);  // not one of them: all white, it stays as it was
  EXPECT_EQ(colour(boxes[1]), platform::kWhite);
  highlight.highlight(boxes[0]);
  highlight.clear();
  EXPECT_EQ(colour(boxes[0]), platform::kWhite);
}

}  // namespace

namespace {

TEST(BusyCursor, WaitCursorForItsScopeOnly) {
  // An override cursor left by an earlier test would make the checks below meaningless, so the
  // test stops here if there is one.
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  {
    platform::BusyCursor busy;
    // Asserted because the next line dereferences the pointer.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  // Leaving the block destroyed busy, which must take its own override off again.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
