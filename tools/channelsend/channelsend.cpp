// channelsend.exe server|client <command> <param|-> <text>
// Sends one request as the control does and prints the result ("-" sends no parameter).
// Arguments are ASCII with \xHH escapes for other bytes (GBK text), since a command line
// does not carry GBK bytes through unchanged.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "channel/manager_channel.h"

namespace {

std::string unescape(const char* s) {
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '\\' && p[1] == 'x' && std::isxdigit(static_cast<unsigned char>(p[2])) &&
        std::isxdigit(static_cast<unsigned char>(p[3]))) {
      char hex[3] = {p[2], p[3], 0};
      out.push_back(static_cast<char>(std::strtoul(hex, nullptr, 16)));
      p += 3;
    } else {
      out.push_back(*p);
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || (std::strcmp(argv[1], "server") && std::strcmp(argv[1], "client"))) {
    std::fprintf(stderr, "usage: channelsend server|client <command> <param|-> <text>\n");
    return 2;
  }
  short command = static_cast<short>(std::strtol(argv[2], nullptr, 0));
  std::string param = unescape(argv[3]);
  std::string text = unescape(argv[4]);
  const char* p = std::strcmp(argv[3], "-") ? param.c_str() : nullptr;
  long result = std::strcmp(argv[1], "server") == 0
                    ? vx::SendServerRequest(command, p, text.c_str())
                    : vx::SendClientRequest(command, p, text.c_str());
  std::printf("%s command %d -> %ld\n", argv[1], command, result);
  return 0;
}
