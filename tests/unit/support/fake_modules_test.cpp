// The scripted module double: what each path gives, and the record that lets a test check
// that every module loaded was unloaded exactly once.
#include "doubles/fake_modules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"

namespace vx::test {
namespace {

using Paths = std::vector<std::string>;

using StartMemory = int (*)(int (*)());
// Returns a distinctive value, so calling the looked-up pointer shows that it leads to this
// function.
int start_memory(int (*)()) { return 7; }

const char kServer[] = "C:\\Menu\\gamemenu\\VantoraS.dll";
const char kClient[] = "C:\\Menu\\gamemenu\\VantoraC.dll";

TEST(FakeModules, EachPathLoadsFailsOrLacksAnEntryAsScripted) {
  FakeModules modules;
  modules.add(kServer).with_export("Exp_StartMemory", &start_memory);
  modules.add(kClient);
  modules.fail_load("C:\\Other\\VantoraS.dll", err::kAccessDenied);

  // Paths match without regard to case, as Windows file names do, while export names further down
  // must match exactly.
  const ModuleHandle server = modules.load("c:\\menu\\GAMEMENU\\vantoras.dll");
  ASSERT_NE(server, 0u);
  auto start = reinterpret_cast<StartMemory>(modules.find_export(server, "Exp_StartMemory"));
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start(nullptr), 7);
  EXPECT_EQ(modules.find_export(server, "exp_startmemory"), nullptr) << "export names are exact";
  EXPECT_EQ(modules.last_error(), err::kProcNotFound);

  const ModuleHandle client = modules.load(kClient);
  ASSERT_NE(client, 0u);
  EXPECT_NE(client, server);
  EXPECT_EQ(modules.find_export(client, "Exp_StartMemory"), nullptr);

  EXPECT_EQ(modules.load("C:\\Other\\VantoraS.dll"), 0u);
  EXPECT_EQ(modules.last_error(), err::kAccessDenied);
  EXPECT_EQ(modules.load("C:\\Nowhere.dll"), 0u);
  EXPECT_EQ(modules.last_error(), err::kModNotFound);

  // Loads are recorded in call order, failed ones included: index 2 is the one denied access.
  // Lookups likewise: the exact name, the name in the wrong case, and the client without exports.
  ASSERT_EQ(modules.loads().size(), 4u);
  EXPECT_EQ(modules.loads()[2].error, err::kAccessDenied);
  ASSERT_EQ(modules.lookups().size(), 3u);
  // The record holds the path as it was added, not as the load spelled it.
  EXPECT_EQ(modules.lookups()[0].module, kServer);
  EXPECT_TRUE(modules.lookups()[0].found);
  EXPECT_FALSE(modules.lookups()[2].found);
}

TEST(FakeModules, ReferencesAreCountedAsTheLoaderCountsThem) {
  FakeModules modules;
  modules.add(kServer).with_export("Exp_StopMemory", &start_memory);
  const ModuleHandle first = modules.load(kServer);
  EXPECT_EQ(modules.load(kServer), first) << "a second load gives the same module";
  // The path is listed once per reference, so two loads of one module must be matched by two
  // unloads.
  EXPECT_EQ(modules.still_loaded(), (Paths{kServer, kServer}));

  modules.unload(first);
  EXPECT_NE(modules.find_export(first, "Exp_StopMemory"), nullptr) << "one reference is left";
  modules.unload(first);
  EXPECT_TRUE(modules.still_loaded().empty());
  EXPECT_EQ(modules.unloads(), (Paths{kServer, kServer}));
  EXPECT_EQ(modules.stray_unloads(), 0);

  EXPECT_EQ(modules.find_export(first, "Exp_StopMemory"), nullptr) << "an unloaded module";
  // A handle whose last reference is already gone and one never given out are both strays. They
  // are counted apart, so unloads() stays at two.
  modules.unload(first);
  modules.unload(0x1234);
  EXPECT_EQ(modules.stray_unloads(), 2);
  EXPECT_EQ(modules.unloads().size(), 2u);
}

}  // namespace
}  // namespace vx::test
