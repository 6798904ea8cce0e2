// The fixture of the tests of the control's bodies and of its life: the doubles of the ports a
// control touches are installed for the whole test, and the control ends in a known state.
//
// The clock step: a control's destruction releases its reference to the channel locks and its
// COM initialisation only when at least 2000 ms passed since the last debounced request (or
// the module's start). A test that sends a request and lets its control go at once would leave
// a lock reference and a COM initialisation behind for the next test. So the fixture steps the
// fake clock by kReleaseStep before its own control goes, and release() does the same for a
// control the test made itself. Tests of that rule itself step the clock on their own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "control/VantoraOcxCtrl.h"
#include "doubles/fake_clock.h"
#include "doubles/fake_com.h"
#include "doubles/fake_kernel.h"
#include "doubles/fake_registry.h"
#include "doubles/fake_ui.h"
#include "doubles/faulty_files.h"
#include "platform/platform.h"

namespace vx::test {

class ControlTest : public ::testing::Test {
 protected:
  // Well past the 2000 ms after which a destruction releases the locks and COM.
  static constexpr std::uint32_t kReleaseStep = 5000;

  ~ControlTest() override;
  // Steps the clock, then ends the fixture's control. A fixture that overrides it calls it.
  void TearDown() override;

  // The fixture's control, made on first use.
  CVantoraOcxCtrl& ctrl();
  // Steps the clock and destroys a control the test made itself.
  void release(std::unique_ptr<CVantoraOcxCtrl>& control);

  // Both managers running, answering every request with `result` at once.
  void start_managers(std::int32_t result);
  // The module loaded at `at` and a second has passed since: the next debounced request goes.
  void module_loaded_a_second_ago(std::uint32_t at = 20000);

  FakeClock clock_;
  FakeCom com_;
  FakeUi ui_;                   // message boxes and debugger output are recorded, never shown
  FakeKernel kernel_{&clock_};  // no manager runs until a test starts one
  FaultyFiles files_;           // the real files, failing where a test says
  FakeRegistry registry_;       // no boot product is set up until a test writes its values
  ScopedPlatform ports_{Platform{.registry = &registry_,
                                 .kernel = &kernel_,
                                 .clock = &clock_,
                                 .ui = &ui_,
                                 .com = &com_,
                                 .files = &files_}};

 private:
  std::unique_ptr<CVantoraOcxCtrl> ctrl_;  // ends before the ports above are put back
};

}  // namespace vx::test
