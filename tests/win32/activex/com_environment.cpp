// Every test of the program runs on a single-threaded apartment, as a page's thread does.
#include <gtest/gtest.h>

#include <optional>

#include "platform/win32/com/com_owners.h"

namespace {

class ComEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    com_.emplace(COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(SUCCEEDED(com_->result()));
  }
  void TearDown() override { com_.reset(); }  // undone only if it was done

 private:
  std::optional<vx::win32::ComInitialization> com_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

}  // namespace
