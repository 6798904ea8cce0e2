/*
 * Asks the statistics server for its click counts and renders the answer as console text or JSON.
 * RunStats drives it: AskStatistics fills a StatsAnswer stage by stage (address, socket, query,
 * ordering), one of the two renderers turns that into a string, and the exit status is derived
 * from the same answer. A failure at any stage leaves the later fields at their defaults, so the
 * renderers first look at `result` and then work out from the flags how far the run came.
 */
#include "admin/stats_command.h"

#include <memory>
#include <string_view>

#include "admin/check_report.h"
#include "admin/commands.h"
#include "admin/console.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "probes/probes.h"
#include "stats/game_counts.h"
#include "stats/game_sort.h"
#include "stats/stat_packet.h"
#include "stats/stat_socket.h"

namespace vx::admin {

const char kStatisticsAdvice[] =
    "在服务器上启动统计服务程序 (UDP 端口 5321), 并检查防火墙; 否则人气排序没有点击数";

std::string StatisticsFailure(long rc, bool retried) {
  switch (rc) {
    case STAT_E_TIMEOUT:
      return retried ? "两次询问 (每次等 1 秒) 都没有回答" : "1 秒内没有回答";
    case STAT_E_CHECK:
      return "回答的数据包无效";
    case STAT_E_SERIAL:
      return "回答的是另一次询问";
    // Any other code, 0 included, gives an empty string, which tells the caller to find the words
    // itself.
    default:
      return {};
  }
}

namespace {

// The names in the popularity sort's order, as a page's star list of them is sorted: the
// games named, or else every name of the table. Names a star list cannot carry are set apart.
void order_games(const GameCountMap& table, const std::vector<std::string>& names,
                 StatsAnswer* answer) {
  const GameCounts counts(std::make_shared<const GameCountMap>(table));
  std::string list;
  auto add = [&](const std::string& name) {
    // '*' is never the trail byte of a double-byte character.
    if (name.empty() || name.find('*') != std::string::npos) {
      // Kept with its count, so that the administrator still sees the clicks of a game no menu can
      // show.
      answer->unlisted.emplace_back(name, counts.count(name));
      return;
    }
    list += name;
    list += '*';
  };
  if (names.empty()) {
    for (const auto& entry : table) add(entry.first);
  } else {
    for (const std::string& name : names) add(name);
  }
  // The sort takes and returns one string in which a star ends each name, so the names are joined
  // before it and cut apart again after it.
  const std::string sorted = SortByPopularity(list, counts);
  std::size_t start = 0;
  // With "A*B*" the first star is at 1 and gives "A", the search resumes at 2 and gives "B" at 3,
  // then finds no star and ends. Text behind the last star would be dropped.
  for (std::size_t star; (star = sorted.find('*', start)) != std::string::npos; start = star + 1) {
    const std::string name = sorted.substr(start, star - start);
    answer->games.emplace_back(name, counts.count(name));
  }
}

// Passes `retried` as true because AskStatistics queries through QueryRankRetry. System error
// texts usually end in a line break, which would split the one-line message, so trailing breaks
// and blanks are cut.
std::string failure_text(const StatsAnswer& a) {
  std::string why = StatisticsFailure(a.result, true);
  if (why.empty()) {
    why = platform().processes->error_text(a.result);
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' '))
      why.pop_back();
    why =
        why.empty() ? format("错误 %ld", a.result) : format("错误 %ld: %s", a.result, why.c_str());
  }
  return why;
}

// The line that says why there is no table, and its advice.
std::pair<std::string, std::string> failure(const StatsAnswer& a) {
  // The checks follow the stages of AskStatistics: `result` is still -1 when the address or the
  // socket failed, so it may be explained only after both flags are known to be set.
  if (!a.address_found) {
    const ProbeValueSource s = ServerAddressSource();
    return {format("读不到服务器地址 (HKLM\\%s\\%s, 错误 %ld), 无法询问统计服务器", s.key, s.value,
                   a.address_error),
            format("在 HKLM\\%s 中设置 %s 为服务器的 IPv4 地址", s.key, s.value)};
  }
  if (!a.opened)
    return {format("无法为统计服务器 %s:%u 打开 UDP 套接字", a.server.c_str(),
                   unsigned{kStatServerPort}),
            "检查本机的网络设置 (Winsock)"};
  return {format("统计服务器 %s:%u %s", a.server.c_str(), unsigned{kStatServerPort},
                 failure_text(a).c_str()),
          kStatisticsAdvice};
}

std::string json_games(const std::vector<GameCount>& games) {
  std::string out = "[";
  for (std::size_t i = 0; i < games.size(); ++i) {
    if (i) out += ",";
    out += "{\"name\":" + JsonString(text::to_utf8(games[i].first)) +
           ",\"count\":" + std::to_string(games[i].second) + "}";
  }
  return out + "]";
}

}  // namespace

StatsAnswer AskStatistics(const std::vector<std::string>& names) {
  StatsAnswer a;
  a.listed = !names.empty();
  ServerAddressBuffer address;
  a.address_error = GetServerAddress(address);
  // Returning here or after a failed Open keeps `result` at -1, which the exit status and both
  // renderers take as a failure.
  if (a.address_error != 0) return a;
  a.address_found = true;
  a.server = std::string(address.view());

  CStatSocket socket;
  if (!socket.Open(a.server.c_str(), kStatServerPort)) return a;
  a.opened = true;
  GameCountMap table;
  std::vector<unsigned char> buffer(kStatRecvBufSize);
  ClockPort& clock = *platform().clock;
  const std::uint32_t start = clock.tick();
  socket.QueryRankRetry(table, buffer.data(), buffer.size(), &a.result);
  // Unsigned subtraction stays right when the 32-bit tick count wraps during the query: from
  // 0xFFFFFFF0 to 0x10 gives 32 ms.
  a.ms = clock.tick() - start;
  socket.Close();
  a.table_size = table.size();
  if (a.result == 0) order_games(table, names, &a);
  return a;
}

int StatsExitStatus(const StatsAnswer& a) { return a.result == 0 ? kExitOk : kExitProblem; }

std::string StatsConsole(const StatsAnswer& a) {
  if (a.result != 0) {
    const auto [text, advice] = failure(a);
    return "问题  " + text + "\n      处理: " + advice + "\n";
  }
  std::string out = format("统计服务器 %s:%u 在 %lu 毫秒内回答, %lu 个游戏, ", a.server.c_str(),
                           unsigned{kStatServerPort}, static_cast<unsigned long>(a.ms),
                           static_cast<unsigned long>(a.table_size));
  out += a.listed ? "所列游戏按人气排序 (菜单列出这些游戏时的顺序):\n" : "按人气排序的顺序:\n";
  if (!a.games.empty()) out += "  点击数  游戏\n";
  for (const GameCount& g : a.games)
    out += format("%8lu  %s\n", static_cast<unsigned long>(g.second), g.first.c_str());
  if (!a.unlisted.empty()) {
    out += "名称为空或含 '*' 的游戏, 不会出现在菜单的列表中:\n";
    for (const GameCount& g : a.unlisted)
      out += format("%8lu  \"%s\"\n", static_cast<unsigned long>(g.second), g.first.c_str());
  }
  return out;
}

std::string StatsJson(const StatsAnswer& a) {
  std::string out = "{\"encoding\":\"UTF-8\",\"status\":" + std::to_string(StatsExitStatus(a)) +
                    ",\"server\":" + JsonString(text::to_utf8(a.server)) +
                    ",\"port\":" + std::to_string(kStatServerPort) +
                    ",\"answered\":" + (a.result == 0 ? "true" : "false");
  if (a.result == 0) {
    out += ",\"ms\":" + std::to_string(a.ms) + ",\"table_size\":" + std::to_string(a.table_size) +
           ",\"listed\":" + (a.listed ? "true" : "false") + ",\"games\":" + json_games(a.games) +
           ",\"unlisted\":" + json_games(a.unlisted);
  } else {
    const auto [text, advice] = failure(a);
    // Without an address the probe's code is the one that explains the failure; a socket that did
    // not open is reported as -1.
    out += ",\"error\":" + std::to_string(a.address_found ? a.result : a.address_error) +
           ",\"text\":" + JsonString(text::to_utf8(text)) +
           ",\"advice\":" + JsonString(text::to_utf8(advice));
  }
  return out + "}\n";
}

int RunStats(const Options& options) {
  const StatsAnswer answer = AskStatistics(options.games);
  const std::string out = options.json ? StatsJson(answer) : StatsConsole(answer);
  // The text goes through "%s" because a game name may hold a percent sign, which would otherwise
  // be read as a format.
  Out("%s", out.c_str());
  return StatsExitStatus(answer);
}

}  // namespace vx::admin
