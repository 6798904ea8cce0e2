// The table of game click counts that a popularity query fetches, and a read-only view of one
// complete table.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace vx {

// Game name (case-sensitive, bytes compared as unsigned values) to click count.
using GameCountMap = std::map<std::string, std::uint32_t, std::less<>>;

// One complete table as it stood when the view was taken, or no table (every count 0).
class GameCounts {
 public:
  GameCounts() = default;
  explicit GameCounts(std::shared_ptr<const GameCountMap> table) : table_(std::move(table)) {}

  bool ready() const { return table_ != nullptr; }
  // The name's count, or 0 when there is no table or the name is not in it.
  std::uint32_t count(std::string_view name) const {
    if (!table_) return 0;
    auto it = table_->find(name);
    return it == table_->end() ? 0 : it->second;
  }
  std::size_t size() const { return table_ ? table_->size() : 0; }
  // The table itself, null when there is none.
  const GameCountMap* table() const { return table_.get(); }

 private:
  std::shared_ptr<const GameCountMap> table_;
};

}  // namespace vx
