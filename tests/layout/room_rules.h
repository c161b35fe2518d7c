// The rooms of the tree and the arrows between them as docs/architecture.md
// gives them in its table, and the check of every file's includes against
// that table.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace layout {

// Each room, a folder from the root with its slash ("core/codes/"), and the
// other rooms it may include. A room may always include itself.
using RoomTable = std::map<std::string, std::set<std::string>>;

struct ReadTable {
  RoomTable rooms;
  std::vector<std::string> faults;
};

// Reads the first table whose head is "| room | may include |": each row's
// first cell is a room in backticks, the second the rooms it may include,
// each in backticks; words outside the backticks are prose. The faults: no
// such table, a row without one room, a name that is not a folder, a room
// given twice, an arrow to a room without a row, and a circle of arrows.
ReadTable ReadRoomTable(std::string_view page);

// The room of a path relative to the root ('/' between folders): the
// longest room of the table that holds its folder; empty when none does.
std::string RoomOf(const RoomTable& rooms, std::string_view path);

// Checks the C and C++ files below `root`: every include that names a file of
// a room its own room may not include is a fault ("FILE:LINE: ..."), and so
// are a file in no room and a room with no folder in the tree. An include in
// quotes is looked for beside its file first, as the compiler does, then from
// the root; an include of no room (the system's, a library's) is not the
// table's. Binary trees (a folder that holds a CMakeCache.txt), hidden
// folders and node_modules are left out.
std::vector<std::string> CheckIncludes(const std::filesystem::path& root, const RoomTable& rooms);

}  // namespace layout
