// Loadable modules scripted per path (compared without regard to ASCII case): a path fails to
// load with a chosen last error, or loads and gives the exports the test supplies; a path
// nothing was scripted for fails with kModNotFound. As the system loader does, loading a module
// again gives the same handle and counts one more reference. Loads, export lookups and unloads
// are recorded, so a test can check that every module loaded was unloaded exactly once.
//
//   test::FakeModules modules;
//   modules.add("C:\\Menu\\gamemenu\\VantoraS.dll").with_export("Exp_StartMemory", &start);
//   modules.fail_load("C:\\Menu\\gamemenu\\VantoraC.dll", err::kModNotFound);
//   ...
//   EXPECT_TRUE(modules.still_loaded().empty());
//   EXPECT_EQ(modules.stray_unloads(), 0);
#pragma once

#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/modules.h"

namespace vx::test {

class FakeModules final : public ModulePort {
 public:
  // A module that loads. Exports are added right after add(), before the code runs.
  class Module {
   public:
    template <typename F>
    Module& with_export(std::string_view name, F* entry) {
      exports_.emplace_back(std::string(name), reinterpret_cast<void*>(entry));
      return *this;
    }

   private:
    friend class FakeModules;
    explicit Module(std::string_view path) : path_(path) {}
    std::string path_;
    std::vector<std::pair<std::string, void*>> exports_;
    ModuleHandle handle_ = 0;
    int references_ = 0;
  };

  struct Load {
    std::string path;
    ModuleHandle handle = 0;  // 0 for a failed load
    long error = 0;           // the last error of a failed load
  };
  struct Lookup {
    std::string module;  // the path it was loaded from; empty for a handle that is not loaded
    std::string name;
    bool found = false;
  };

  Module& add(std::string_view path);
  void fail_load(std::string_view path, long error);
  // The path own_module_path() answers (empty unless set).
  void set_own_module_path(std::string path);

  std::vector<Load> loads() const;  // every load attempted, in order
  std::vector<Lookup> lookups() const;
  std::vector<std::string> unloads() const;  // the path of each module unloaded, in order
  // One entry per reference still held: the modules loaded and not yet unloaded.
  std::vector<std::string> still_loaded() const;
  // Unloads of a handle that holds no reference (never loaded, or unloaded once too often).
  int stray_unloads() const;

  std::string own_module_path() override;
  // A reference to the module of this code, listed in still_loaded() as kOwnModule until it is
  // given back.
  ModuleHandle hold_own_module() override;
  static constexpr const char* kOwnModule = "<own module>";
  ModuleHandle load(const char* path) override;
  void* find_export(ModuleHandle module, const char* name) override;
  void unload(ModuleHandle module) override;
  long last_error() override;

 private:
  Module* loaded(ModuleHandle handle);  // null unless the handle holds a reference

  mutable std::mutex mutex_;
  std::list<Module> modules_;  // stable addresses for the references add() gives
  std::vector<std::pair<std::string, long>> failures_;
  std::string own_path_;
  ModuleHandle next_handle_ = 0x10000000;
  long last_error_ = 0;
  std::vector<Load> loads_;
  std::vector<Lookup> lookups_;
  std::vector<std::string> unloads_;
  int stray_unloads_ = 0;
};

}  // namespace vx::test
