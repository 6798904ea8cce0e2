/*
 * Makes the control on first use and ends it through release(), which moves the fake clock before
 * the destructor runs. TearDown and the fixture's destructor share that path; whichever comes
 * second finds a null pointer and leaves the clock alone.
 */
#include "support/control_fixture.h"

#include "channel/manager_channel.h"
#include "module_state/module_state.h"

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

void ControlTest::start_managers(std::int32_t result) {
  for (const ChannelVariant* v : {&kServerChannel, &kClientChannel}) {
    kernel_.start_manager(v->mapping, v->request_event, v->answer_event,
                          [result](const SeenRequest&) {
                            return FakeKernel::Answer{result, true};
                          });
  }
}

void ControlTest::module_loaded_a_second_ago(std::uint32_t at) {
  clock_.set(at);
  // Must run while the clock still reads `at`; with the default 20000 the clock then ends at
  // 21000.
  ResetLastCallTick();
  clock_.advance(1000);
}

void ControlTest::release(std::unique_ptr<CVantoraOcxCtrl>& control) {
  if (!control) return;
  clock_.advance(kReleaseStep);
  control.reset();
}

}  // namespace vx::test
