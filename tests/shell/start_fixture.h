#pragma once
#include <QFile>
#include <QTemporaryDir>

#include "support/fixture.h"

namespace testing_support {

// Each test gets a runtime folder of its own, as XDG_RUNTIME_DIR gives every user one.
class StartFixture : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ASSERT_TRUE(runtime_.isValid());
    saved_runtime_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
  }
  void TearDown() override {
    if (saved_runtime_.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
    else qputenv("XDG_RUNTIME_DIR", saved_runtime_);
    AppFixture::TearDown();
  }
  QString runtime_dir() const { return runtime_.path(); }

 private:
  QTemporaryDir runtime_;
  QByteArray saved_runtime_;
};

}  // namespace testing_support
