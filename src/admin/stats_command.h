// `VantoraAdmin stats`: the statistics server's table of click counts, fetched as a client page
// fetches it and listed in the order the popularity sort gives, so that an administrator can
// explain a menu's order. Portable: it runs on the ports, so the tests can script the server.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vx::admin {

// What to do when the statistics server gives no usable answer (shared with check's line).
extern const char kStatisticsAdvice[];

// Why a query ended with `rc` (a STAT_E_ code); empty for a code of the socket library, which
// the system's error text explains. `retried`: the time-out came after the query's repeat.
std::string StatisticsFailure(long rc, bool retried);

using GameCount = std::pair<std::string, std::uint32_t>;

struct StatsAnswer {
  bool address_found = false;    // the server's address could be read
  long address_error = 0;        // the probe's error code otherwise
  std::string server;            // the address
  bool opened = false;           // the UDP socket could be opened
  long result = -1;              // the last attempt's code: 0 when the server answered
  std::uint32_t ms = 0;          // from the first query sent to the answer (or the last wait's end)
  std::size_t table_size = 0;    // the games of the server's table
  bool listed = false;           // `games` are the games named, not the whole table
  std::vector<GameCount> games;  // in the popularity sort's order
  // Names that no menu list can hold (empty, or holding '*'), in name order (those of the
  // table) or as named: the sort never sees them.
  std::vector<GameCount> unlisted;
};

// Reads the server's address as the client page does, opens the socket for port 5321 and runs
// the control's query (one repeat after a time-out). The games are every name of the table, or
// the `names` given, sorted as a page's list of exactly them is: among equal counts the sort's
// choice depends on all names of the list, so only a menu's own list gives its order (a name
// the server does not know counts 0).
StatsAnswer AskStatistics(const std::vector<std::string>& names = {});

// 0 when the server answered, 1 otherwise.
int StatsExitStatus(const StatsAnswer& answer);
// The console text (GBK) and the JSON text (UTF-8) of an answer.
std::string StatsConsole(const StatsAnswer& answer);
std::string StatsJson(const StatsAnswer& answer);

}  // namespace vx::admin
