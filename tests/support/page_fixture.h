#pragma once
// For tests of a page in a frame of its own: the program's globals, and the frame the test makes
// (released before them).
#include <memory>

#include "core/program_values.h"
#include "support/fake_frame.h"
#include "support/fixture.h"
#include "support/store_seed.h"

namespace testing_support {

class PageFixture : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    core::init_globals();
  }
  void TearDown() override {
    frame_.reset();
    core::release_globals();
    AppFixture::TearDown();
  }

  // A reagent in use in the group 生化 with its name and pinyin code alone, as the programs of
  // every version wrote one.
  qint64 add_plain_reagent(const char* name, const char* pinyin) {
    exec_ok(db(), "INSERT INTO 试剂信息表 (试剂名称, 拼音代码, 组别, 停用) VALUES (?, ?, '生化', '1')",
            {QString::fromUtf8(name), QString::fromUtf8(pinyin)});
    return db().scalar("SELECT MAX(试剂ID) FROM 试剂信息表").toLongLong();
  }

  std::unique_ptr<FakeFrame> frame_;
};

}  // namespace testing_support
