// The café of a benchmark program: its folders on the test drive, whose network drive the Qel
// set-up's RegDrive names, the control's module in <root>Menu\gamemenu\, the message boxes
// kept. Made once, on the first benchmark that needs it, so that no measured loop pays for it,
// and removed when the program ends, by exit (the end of main included) or by a signal.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "doubles/fake_modules.h"
#include "doubles/fake_registry.h"
#include "doubles/fake_ui.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "support/temp_folder.h"
#include "support/test_drive.h"

namespace vx::bench {

struct CafePorts {
  // First: it lets go of the folder only after the drive has removed it.
  test::RemovedOnSignal on_signal;
  test::TestDrive drive;
  test::FakeRegistry registry;
  test::FakeModules modules;
  test::FakeUi ui;
  std::string root;
  std::optional<ScopedPlatform> ports;
};

// Writes a file of the café, saying so when it cannot.
inline void write_file(const std::string& path, const std::string& bytes) {
  if (platform().files->write_file(path.c_str(), bytes) != 0)
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

// The café of type C (a CafePorts with the program's own folders), made on the first call and
// filled by `fill`; the program ends when the test drive cannot be had.
template <class C>
C& MakeCafeOnce(void (*fill)(C&)) {
  static C* made = nullptr;
  if (made) return *made;
  made = new C;
  // Runs at exit. Registered right after the café's drive is made, it runs before the static
  // objects made before it go (the file port that maps the drive among them).
  std::atexit([] {
    delete made;
    made = nullptr;
  });
  C& c = *made;
  c.root = c.drive.root();
  if (!c.drive.ready()) {
    std::fprintf(stderr, "no test drive: %s\n", c.drive.error().c_str());
    std::exit(1);
  }
  if (!c.on_signal.arm(c.drive.folder().host())) {
    std::fprintf(stderr, "cannot remove %s on a signal\n", c.drive.folder().host().c_str());
    std::exit(1);
  }
  c.registry.set_string("SOFTWARE\\Halvik\\Qel", "RegDrive", std::string(1, c.drive.letter()));
  c.modules.set_own_module_path(c.root + "Menu\\gamemenu\\VantoraOcx.ocx");
  Platform p = platform();
  p.registry = &c.registry;
  p.modules = &c.modules;
  p.ui = &c.ui;
  c.ports.emplace(p);
  fill(c);
  return c;
}

}  // namespace vx::bench
