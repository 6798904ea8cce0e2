// The game programs of the Wine tier's café: small program files with one icon group each, as a
// game has (16, 32 and 48 pixels; 8 and 32 bits), `count` of them differing in their images'
// bytes, named game<i>.exe in the folder. The runner copies them to as many names as a
// category needs.
//   wine_bench_cafe <folder> <count>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "unit/catalogue/pe_builder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: wine_bench_cafe <folder> <count>\n");
    return 2;
  }
  const int count = std::atoi(argv[2]);
  for (int i = 0; i < count; ++i) {
    const auto id = static_cast<std::uint16_t>(10 * i);
    std::vector<vx::test::PeResource> resources =
        vx::test::IconGroupResources(1, {{16, 8, static_cast<std::uint16_t>(id + 1)},
                                         {32, 8, static_cast<std::uint16_t>(id + 2)},
                                         {32, 32, static_cast<std::uint16_t>(id + 3)},
                                         {48, 32, static_cast<std::uint16_t>(id + 4)}});
    const std::string bytes = vx::test::BuildPeImage(resources).bytes;
    const std::string path = std::string(argv[1]) + "\\game" + std::to_string(i) + ".exe";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
