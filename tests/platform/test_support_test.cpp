// The test support's own promises: readable Qt values in failure messages, and a scripted
// desktop that refuses answers nobody asked for.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>

#include "support/scripted_desktop.h"

namespace {

TEST(QtPrinters, ValuesPrintAsTextWithTheirType) {
  EXPECT_EQ(::testing::PrintToString(QStringLiteral("乙肝表面抗原")), "\"乙肝表面抗原\"");
  EXPECT_EQ(::testing::PrintToString(QStringList{"冷藏柜", "常温柜"}), "{ \"冷藏柜\", \"常温柜\" }");
  EXPECT_EQ(::testing::PrintToString(QStringList{}), "{}");
  EXPECT_EQ(::testing::PrintToString(QVariant(QStringLiteral("盒"))), "QVariant(QString, \"盒\")");
  EXPECT_EQ(::testing::PrintToString(QVariant(2)), "QVariant(int, 2)");
  EXPECT_EQ(::testing::PrintToString(QVariant()), "QVariant(Invalid)");
  // Inside containers and optionals too.
  EXPECT_EQ(::testing::PrintToString(std::optional<QString>(QStringLiteral("瓶"))), "(\"瓶\")");
}

TEST(ScriptedDesktop, AnswersLeftOverFailTheTest) {
  using testing_support::ScriptedDesktop;
  const struct {
    const char* what;
    void (*script)(ScriptedDesktop&);
  } cases[] = {
      {"message answer", [](ScriptedDesktop& d) { d.message_answers.push_back(platform::kAnswerNo); }},
      {"input answer", [](ScriptedDesktop& d) { d.input_answers.push_back(QStringLiteral("1")); }},
      {"file answer", [](ScriptedDesktop& d) { d.file_answers.push_back(QStringLiteral("/tmp/a.xlsx")); }},
      {"modal window handler", [](ScriptedDesktop& d) { d.modal_handlers.push_back([](QDialog&) {}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = std::make_unique<ScriptedDesktop>();
    c.script(*d);
    EXPECT_NONFATAL_FAILURE(d.reset(), c.what);
  }
  // Used answers leave nothing behind.
  auto d = std::make_unique<ScriptedDesktop>();
  d->message_answers.push_back(platform::kAnswerNo);
  EXPECT_EQ(d->message(QStringLiteral("?"), platform::kYesNo, QStringLiteral("t"), nullptr), platform::kAnswerNo);
  d.reset();
}

}  // namespace
