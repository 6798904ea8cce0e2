#include "control/page_url.h"

#include <string>

#include "platform/ascii.h"

namespace vx {
namespace {

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && ascii_lowered(s.substr(0, prefix.size())) == prefix;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// 127.a.b.c in plain dotted decimal, every part 0 to 255.
bool is_loopback_ipv4(std::string_view host) {
  int parts = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = host.find('.', start);
    std::string_view part = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (!all_digits(part) || part.size() > 3) return false;
    int value = std::stoi(std::string(part));
    if (value > 255) return false;
    if (parts == 0 && value != 127) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}

// The host of an http or https URL; false when the authority is malformed.
bool host_of(std::string_view rest, std::string* host) {
  // `rest` follows "scheme:"; a host needs "//" before it.
  if (rest.size() < 2 || rest[0] != '/' || rest[1] != '/') return false;
  rest.remove_prefix(2);
  std::size_t end = rest.find_first_of("/\\?#");
  std::string_view authority = rest.substr(0, end);
  std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view name = authority;
  if (!authority.empty() && authority[0] == '[') {
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    name = authority.substr(0, close + 1);
    authority.remove_prefix(close + 1);
  } else {
    std::size_t colon = authority.find(':');
    name = authority.substr(0, colon);
    authority.remove_prefix(colon == std::string_view::npos ? authority.size() : colon);
  }
  // What is left is empty or ":port".
  if (!authority.empty()) {
    if (authority[0] != ':') return false;
    std::string_view port = authority.substr(1);
    if (!port.empty() && !all_digits(port)) return false;
  }
  if (name.empty()) return false;
  *host = ascii_lowered(name);
  return true;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// The host of a "file:" URL, empty for a file of this machine: "file:///C:/x", "file:C:/x",
// "file://localhost/x" and "file://C:/x" are local; "file://host/share/x", "file:////host/x"
// and "file:\\\\host\\x" name a share on another machine.
std::string file_host(std::string_view rest) {
  std::size_t n = 0;
  while (n < rest.size() && is_separator(rest[n])) ++n;
  if (n != 2 && n < 4) return {};
  rest.remove_prefix(n);
  std::size_t end = 0;
  while (end < rest.size() && !is_separator(rest[end])) ++end;
  std::string host = ascii_lowered(rest.substr(0, end));
  if (host == "localhost") return {};
  if (host.size() == 2 && host[1] == ':') return {};  // a drive letter
  return host.empty() ? std::string("?") : host;
}

bool is_trusted_host(const std::string& host, std::string_view server_address) {
  if (host == "localhost" || host == "[::1]" || is_loopback_ipv4(host)) return true;
  return !server_address.empty() && host == ascii_lowered(server_address);
}

}  // namespace

bool IsMenuPageUrl(std::string_view url, std::string_view server_address) {
  if (starts_with_nocase(url, "file:")) {
    // A file of this machine, or of a share on the café server.
    std::string host = file_host(url.substr(5));
    return host.empty() || is_trusted_host(host, server_address);
  }
  std::string_view rest;
  if (starts_with_nocase(url, "http:")) {
    rest = url.substr(5);
  } else if (starts_with_nocase(url, "https:")) {
    rest = url.substr(6);
  } else {
    return false;
  }
  std::string host;
  if (!host_of(rest, &host)) return false;
  return is_trusted_host(host, server_address);
}

}  // namespace vx
