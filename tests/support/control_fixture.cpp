#include "support/control_fixture.h"

namespace vx::test {

ControlTest::~ControlTest() {
  // A fixture whose TearDown did not run its base still leaves nothing behind.
  release(ctrl_);
}

void ControlTest::TearDown() { release(ctrl_); }

CVantoraOcxCtrl& ControlTest::ctrl() {
  if (!ctrl_) ctrl_ = std::make_unique<CVantoraOcxCtrl>();
  return *ctrl_;
}

void ControlTest::release(std::unique_ptr<CVantoraOcxCtrl>& control) {
  if (!control) return;
  clock_.advance(kReleaseStep);
  control.reset();
}

}  // namespace vx::test
