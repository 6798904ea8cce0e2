#include "stats/game_stat.h"

#include <new>
#include <string_view>

#include "platform/platform.h"
#include "platform/threads.h"
#include "probes/probes.h"
#include "stats/game_sort.h"

namespace vx {

CGameStat& CGameStat::Instance() {
  static CGameStat* instance = new CGameStat;  // never destroyed, see the header
  return *instance;
}

CGameStat::CGameStat()
    : m_pSocket(std::make_unique<CStatSocket>()),
      m_mapGameCount(std::make_shared<const GameCountMap>()) {}

int CGameStat::Init(const char* lpServerIp, int nPort) {
  std::lock_guard<std::mutex> lock(lock_);
  ++generation_;
  m_bInit.store(false, std::memory_order_release);  // the previous socket goes first
  int rc = m_pSocket->Open(lpServerIp, nPort);
  m_bInit.store(rc == 1, std::memory_order_release);
  return rc;
}

int CGameStat::StartQuery() {
  std::uint64_t generation;
  {
    std::lock_guard<std::mutex> lock(lock_);
    generation = generation_;
  }
  return platform().threads->start_detached([this, generation] { QueryThreadProc(generation); })
             ? 1
             : 0;
}

void CGameStat::QueryThreadProc(std::uint64_t generation) {
  std::unique_ptr<unsigned char[]> buffer;
  std::shared_ptr<CStatSocket::Endpoint> endpoint;
  {
    // The test for a running query and the creation of the buffer are one step.
    std::lock_guard<std::mutex> lock(lock_);
    if (generation != generation_) return;  // a newer start or the unload owns the outcome
    if (!IsInit()) {
      m_bReady.store(false, std::memory_order_release);
      return;
    }
    if (query_generation_ == generation) return;  // this socket's query is already running
    try {
      buffer = std::make_unique<unsigned char[]>(kStatRecvBufSize);  // zeroed
    } catch (const std::bad_alloc&) {
      m_bReady.store(false, std::memory_order_release);  // no receive buffer: the query fails
      return;
    }
    query_generation_ = generation;
    // The socket of this generation: Init opens under this lock, so a later start cannot hand
    // this worker its new socket.
    endpoint = m_pSocket->Current();
  }

  GameCountMap fresh;
  int outcome = 0;
  try {
    outcome = m_pSocket->QueryRankRetry(endpoint, fresh, buffer.get(), kStatRecvBufSize);
  } catch (const std::bad_alloc&) {
    outcome = 0;  // the new table could not be built
  }
  buffer.reset();

  std::shared_ptr<const GameCountMap> table;
  if (outcome) {
    try {
      table = std::make_shared<const GameCountMap>(std::move(fresh));
    } catch (const std::bad_alloc&) {
      outcome = 0;
    }
  }
  std::shared_ptr<const GameCountMap> replaced;  // the old table goes outside the lock
  std::lock_guard<std::mutex> lock(lock_);
  if (query_generation_ == generation) query_generation_ = 0;
  if (generation != generation_) return;
  if (table) {
    replaced = std::move(m_mapGameCount);
    m_mapGameCount = std::move(table);
  }
  m_bReady.store(outcome == 1, std::memory_order_release);
}

bool CGameStat::QueryRunning() const {
  std::lock_guard<std::mutex> lock(lock_);
  return query_generation_ != 0 && query_generation_ == generation_;
}

std::uint32_t CGameStat::GetGameCount(const char* lpGameName) const {
  if (!lpGameName) return 0;
  return CountTable().count(lpGameName);
}

GameCounts CGameStat::CountTable() const {
  std::lock_guard<std::mutex> lock(lock_);
  return IsReady() ? GameCounts(m_mapGameCount) : GameCounts();
}

int CGameStat::ReportClick(const char* lpGameName, int nValue) {
  if (!IsInit()) return 0;
  return m_pSocket->SendClick(lpGameName, nValue);
}

void CGameStat::Free() {
  std::shared_ptr<const GameCountMap> emptied;
  std::lock_guard<std::mutex> lock(lock_);
  ++generation_;
  m_pSocket->Close();
  m_bInit.store(false, std::memory_order_release);
  m_bReady.store(false, std::memory_order_release);
  emptied = std::move(m_mapGameCount);
  m_mapGameCount = std::make_shared<const GameCountMap>();
}

int StartGameStat() {
  CGameStat& stat = CGameStat::Instance();
  ServerAddressBuffer address;  // zero-filled 32 bytes
  if (GetServerAddress(address) != 0) return 0;
  if (!stat.Init(address.c_str(), kStatServerPort)) return 0;
  return stat.StartQuery();
}

std::string GameSortClick(const char* lpGameStr) {
  CGameStat& stat = CGameStat::Instance();
  if (!stat.IsInit()) return std::string();
  return SortByPopularity(lpGameStr ? lpGameStr : "", stat.CountTable());
}

}  // namespace vx
