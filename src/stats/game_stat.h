// CGameStat: the process-wide statistics client. It opens the socket towards the café server's
// statistics service, fetches the table of click counts on a worker thread, answers the page
// thread's count lookups and sends its click reports.
//
// The table is replaced whole: a worker fills a table of its own and swaps it in under the
// lock, and m_bReady is published after the swap, so a lookup sees the complete old or the
// complete new table. Each Init (and Free) starts a new generation; only a worker of the
// generation in force may publish, so a worker still waiting on a socket that a repeated start
// retired never overwrites the newer outcome.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "stats/game_counts.h"
#include "stats/stat_socket.h"

namespace vx {

class CGameStat {
 public:
  // The process-wide client, created on first use. It is never destroyed, since a worker may
  // still be running while the process ends; Free releases everything it holds.
  static CGameStat& Instance();

  CGameStat();
  CGameStat(const CGameStat&) = delete;
  CGameStat& operator=(const CGameStat&) = delete;

  // Opens the socket (closing the previous one); m_bInit then says whether it is open. 1 or 0.
  int Init(const char* lpServerIp, int nPort);
  // Starts QueryThreadProc on a worker thread: 1, or 0 when the thread could not be started.
  int StartQuery();

  // The name's count: 0 when the table is not ready, the name is null or not in the table.
  std::uint32_t GetGameCount(const char* lpGameName) const;
  // One complete table for a series of lookups (no table when not ready).
  GameCounts CountTable() const;
  // Sends a click report when the socket is open: SendClick's result, else 0.
  int ReportClick(const char* lpGameName, int nValue);

  bool IsInit() const { return m_bInit.load(std::memory_order_acquire); }
  bool IsReady() const { return m_bReady.load(std::memory_order_acquire); }
  // Whether a worker of the current generation is running its query.
  bool QueryRunning() const;

  // Module unload: closes the socket, releases the socket library, empties the table; a
  // worker still running ends without publishing.
  void Free();

  CStatSocket& Socket() { return *m_pSocket; }

 private:
  void QueryThreadProc(std::uint64_t generation);

  const std::unique_ptr<CStatSocket> m_pSocket;
  std::atomic<bool> m_bInit{false};
  std::atomic<bool> m_bReady{false};
  mutable std::mutex lock_;
  std::shared_ptr<const GameCountMap> m_mapGameCount;
  std::uint64_t generation_ = 1;        // changed by every Init and Free
  std::uint64_t query_generation_ = 0;  // the generation whose query runs; 0 for none
};

// Starts the statistics client of a client page: reads the server's address, opens the socket
// for port 5321 and starts one query. 1 when the worker was started, else 0.
int StartGameStat();

// The popularity sort method's body: the empty string while the statistics socket is not open,
// otherwise the list sorted by the statistics table as it stands (one table for the call).
std::string GameSortClick(const char* lpGameStr);

}  // namespace vx
