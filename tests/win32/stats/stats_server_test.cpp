// The statistics client over real Winsock on loopback against tools/statsd: the query's
// outcomes for each way the server answers (from its own port or another of its address), and
// the click reports as the server logs them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "control/VantoraOcxCtrl.h"
#include "doubles/fake_clock.h"
#include "doubles/joining_threads.h"
#include "module_state/module_state.h"
#include "platform/platform.h"
#include "stats/game_stat.h"
#include "win32/support/wine_support.h"

namespace vx::test {
namespace {

const std::string kGame = "\xD3\xCE\xCF\xB7";     // 游戏
const std::string kShallow = "\x9C\x5C\xB3\xC7";  // 淺城: a trail byte equal to '\'

// One statsd process with its table and log in a folder of its own.
class StatsServer {
 public:
  StatsServer(const std::string& mode, const std::string& table, int port = 0) {
    const std::string table_file = folder_.path() + "table.txt";
    if (FILE* f = std::fopen(table_file.c_str(), "wb")) {
      std::fwrite(table.data(), 1, table.size(), f);
      std::fclose(f);
    }
    log_ = folder_.path() + "statsd.log";
    tool_ = std::make_unique<ToolProcess>(
        "statsd.exe", "--port " + std::to_string(port) + " --mode " + mode + " --table \"" +
                          table_file + "\" --log \"" + log_ + "\" --lifetime 60000");
    const std::string log = read_text_file(log_);
    std::size_t at = log.find("ready port=");
    if (tool_->ready() && at != std::string::npos) port_ = std::atoi(log.c_str() + at + 11);
  }
  int port() const { return port_; }
  std::string log() const { return read_text_file(log_); }
  int count(const std::string& what) const {
    const std::string text = log();
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
      ++n;
    return n;
  }
  // Waits for the server to log `what` (it is another process); false when it never does.
  bool logged(const std::string& what) const {
    for (int i = 0; i < 250; ++i) {
      if (log().find(what) != std::string::npos) return true;
      Sleep(20);
    }
    return false;
  }
  // Sends a click report of a marker through `socket` and waits until the server has logged
  // it: by then it has logged everything the client sent before.
  bool synced(CStatSocket& socket) {
    const std::string marker = "sync" + std::to_string(++syncs_);
    return socket.SendClick(marker.c_str(), 1) == 1 && logged("name=\"" + marker + "\"");
  }

 private:
  TempFolder folder_;
  std::string log_;
  std::unique_ptr<ToolProcess> tool_;
  int port_ = 0;
  int syncs_ = 0;
};

const std::string kTable =
    "12 " + kGame + "\r\n3 Alpha\r\n5 alpha\r\n7 " + kShallow + "\r\n99 Alpha\r\n0 Zero\r\n";

TEST(StatsServerTest, AQueryFillsTheTableFromTheServersReply) {
  StatsServer server("normal", kTable);
  ASSERT_NE(server.port(), 0);
  JoiningThreads threads;
  ScopedPlatform ports{Platform{.threads = &threads}};
  CGameStat stat;
  ASSERT_EQ(stat.Init("127.0.0.1", server.port()), 1);
  ASSERT_EQ(stat.StartQuery(), 1);
  threads.join_all();
  ASSERT_TRUE(stat.IsReady());
  EXPECT_EQ(stat.GetGameCount(kGame.c_str()), 12u);
  EXPECT_EQ(stat.GetGameCount(kShallow.c_str()), 7u);
  EXPECT_EQ(stat.GetGameCount("Alpha"), 3u);  // the first of two records
  EXPECT_EQ(stat.GetGameCount("alpha"), 5u);
  EXPECT_EQ(stat.CountTable().size(), 5u);
  ASSERT_TRUE(server.synced(stat.Socket()));
  EXPECT_EQ(server.count("query serial="), 1);
  EXPECT_EQ(server.count("invalid"), 0);
  stat.Free();
}

TEST(StatsServerTest, EachWayOfAnsweringEndsTheQueryWithItsResult) {
  struct Case {
    const char* mode;
    long result;
    int queries;
  } cases[] = {
      {"silent", STAT_E_TIMEOUT, 2},  {"late", STAT_E_SERIAL, 2},
      {"serial", STAT_E_SERIAL, 1},   {"magic", STAT_E_CHECK, 1},
      {"protocol", STAT_E_CHECK, 1},  {"checksum", STAT_E_CHECK, 1},
      {"truncated", STAT_E_CHECK, 1}, {"foreign", 0, 1},
  };
  for (const Case& c : cases) {
    StatsServer server(c.mode, kTable);
    ASSERT_NE(server.port(), 0) << c.mode;
    CStatSocket socket;
    ASSERT_EQ(socket.Open("127.0.0.1", server.port()), 1) << c.mode;
    GameCountMap table;
    std::vector<unsigned char> buffer(kStatRecvBufSize);
    long result = -1;
    EXPECT_EQ(socket.QueryRankRetry(table, buffer.data(), buffer.size(), &result),
              c.result == 0 ? 1 : 0)
        << c.mode;
    EXPECT_EQ(result, c.result) << c.mode;
    ASSERT_TRUE(server.synced(socket)) << c.mode;
    EXPECT_EQ(server.count("query serial="), c.queries) << c.mode;
    EXPECT_EQ(server.count("invalid"), 0) << c.mode;
    if (c.result == 0) {
      // The first reply (every count 999) came from another port of the server's address, the
      // server's own socket for sending: it is taken, as the server's.
      EXPECT_EQ(server.count("stranger from=127.0.0.1:"), 1) << c.mode;
      EXPECT_EQ(server.count("stranger from=127.0.0.2:"), 1) << c.mode;
      EXPECT_EQ(table.at("Alpha"), 999u) << c.mode;
      EXPECT_EQ(table.at(kGame), 999u) << c.mode;
    }
  }
}

TEST(StatsServerTest, ClickReportsReachTheServerWithTheirNames) {
  StatsServer server("normal", "");
  ASSERT_NE(server.port(), 0);
  CGameStat stat;
  ASSERT_EQ(stat.Init("127.0.0.1", server.port()), 1);
  EXPECT_EQ(stat.ReportClick(kGame.c_str(), 1), 1);
  EXPECT_EQ(stat.ReportClick(kShallow.c_str(), 1), 1);
  EXPECT_EQ(stat.ReportClick(std::string(64, 'L').c_str(), 1), 1);
  EXPECT_EQ(stat.ReportClick(std::string(65, 'M').c_str(), 1), 0);
  EXPECT_EQ(stat.ReportClick("End", 1), 1);
  ASSERT_TRUE(server.logged("name=\"End\""));
  const std::string log = server.log();
  EXPECT_NE(log.find("click value=1 name=\"" + kGame + "\" name_bytes=4"), std::string::npos);
  EXPECT_NE(log.find("click value=1 name=\"" + kShallow + "\" name_bytes=4"), std::string::npos);
  EXPECT_NE(log.find("name=\"" + std::string(63, 'L') + "\" name_bytes=63"), std::string::npos);
  EXPECT_EQ(log.find('M'), std::string::npos);
  EXPECT_EQ(server.count("click "), 4);
  EXPECT_EQ(server.count("invalid"), 0);
  stat.Free();
}

// The manager's log shows printable ASCII as it is and every other byte as \xHH.
std::string as_logged(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    out += c >= 0x20 && c < 0x7F && c != '\\' && c != '"' ? std::string(1, static_cast<char>(c))
                                                          : std::string(hex);
  }
  return out;
}

bool set_machine_string(const char* key, const char* name, const std::string& text) {
  HKEY h = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                      nullptr) != ERROR_SUCCESS)
    return false;
  LONG rc = RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>(text.size() + 1));
  RegCloseKey(h);
  return rc == ERROR_SUCCESS;
}

// The client page's statistics path in one process: the statistics client starts against the
// server at the café server's address (the Qel set-up's "ServerIp", port 5321), the sort orders
// by the counts it fetched, and a list click reaches both the client manager and the server.
TEST(ClientStatisticsPath, StartSortAndClickAgainstTheServerAndTheManager) {
  constexpr const char* kQel = "SOFTWARE\\Halvik\\Qel";
  ASSERT_TRUE(set_machine_string(kQel, "ServerIp", "127.0.0.1"));
  StatsServer server("normal", kTable, 5321);
  // The control asks the server on its fixed port; another program of this machine may hold it.
  if (server.port() != 5321 && server.log().find("cannot bind port 5321") != std::string::npos)
    GTEST_SKIP() << "port 5321 is in use by another program on this machine";
  ASSERT_EQ(server.port(), 5321);
  TempFolder folder;
  const std::string manager_log = folder.path() + "manager.log";
  ToolProcess manager("manager.exe",
                      "--variant client --result 0 --log \"" + manager_log + "\" --lifetime 60000");
  ASSERT_TRUE(manager.ready());

  JoiningThreads threads;
  FakeClock clock;
  ScopedPlatform ports{Platform{.clock = &clock, .threads = &threads}};
  ResetLastCallTick();
  clock.advance(1000);
  auto ctrl = std::make_unique<CVantoraOcxCtrl>();

  ASSERT_EQ(StartGameStat(), 1);
  threads.join_all();
  ASSERT_TRUE(CGameStat::Instance().IsReady());
  EXPECT_EQ(ctrl->KVCIO_GameSortClick(("Zero*Alpha*" + kGame + "*alpha*").c_str()),
            kGame + "*alpha*Alpha*Zero*");

  ctrl->KVCIO_ListItemClick(kGame.c_str(), 1);
  clock.advance(100);  // within 500 ms: neither the request nor the report goes
  ctrl->KVCIO_ListItemClick("Alpha", 1);
  EXPECT_EQ(LoadLastGameName().view(), "Alpha");

  ASSERT_TRUE(server.synced(CGameStat::Instance().Socket()));
  EXPECT_EQ(server.count("click "), 2);  // the game's report and the marker
  EXPECT_NE(server.log().find("click value=1 name=\"" + kGame + "\""), std::string::npos);
  const std::string requests = read_text_file(manager_log);
  EXPECT_NE(requests.find("request command=4 param=\"" + as_logged("关联程序") + "\" text=\"" +
                          as_logged(kGame) + "\""),
            std::string::npos)
      << requests;
  EXPECT_EQ(requests.find("Alpha"), std::string::npos) << requests;

  CGameStat::Instance().Free();
  ClearLastGameName();
  clock.advance(5000);
  ctrl.reset();
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kQel);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kQel);
}

}  // namespace
}  // namespace vx::test
