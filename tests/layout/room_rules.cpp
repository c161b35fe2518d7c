/*
 * Reads the rooms and arrows out of a Markdown page and holds the includes of a source tree
 * against them. ReadRoomTable cuts the page into lines and cells, collects the rows, and only then
 * looks over the finished table for arrows that lead nowhere and for circles. CheckIncludes takes
 * such a table, lists the source files below the root, and uses RoomOf to find the room of each
 * file and of what it includes. Both gather their faults as sentences in a list instead of
 * stopping at the first.
 */
#include "tests/layout/room_rules.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace layout {
namespace {

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The views point into the given text, which must outlive them. A final newline adds no empty
// line: "a\nb\n" gives "a" and "b".
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The cells of a table row, "| a | b |", trimmed; empty when the line is no
// row.
std::vector<std::string_view> Cells(std::string_view line) {
  line = Trimmed(line);
  if (line.size() < 2 || line.front() != '|' || line.back() != '|') return {};
  // Dropping the outer bars first keeps them from making empty cells at the ends: "| a | |"
  // becomes " a | " and splits into "a" and an empty cell, so an empty cell still counts.
  line = line.substr(1, line.size() - 2);
  std::vector<std::string_view> cells;
  while (true) {
    const auto bar = line.find('|');
    cells.push_back(Trimmed(line.substr(0, bar)));
    if (bar == std::string_view::npos) break;
    line.remove_prefix(bar + 1);
  }
  return cells;
}

// The words in backticks of a cell.
std::vector<std::string> Quoted(std::string_view cell) {
  std::vector<std::string> words;
  while (true) {
    const auto open = cell.find('`');
    if (open == std::string_view::npos) break;
    const auto close = cell.find('`', open + 1);
    // A backtick without a partner ends the search, and the words found before it are kept.
    if (close == std::string_view::npos) break;
    words.emplace_back(cell.substr(open + 1, close - open - 1));
    cell.remove_prefix(close + 1);
  }
  return words;
}

// The length is tested first because front() and back() need a character; it also refuses a lone
// "/".
bool IsFolder(std::string_view name) {
  return name.size() > 1 && name.back() == '/' && name.front() != '/' &&
         name.find("//") == std::string_view::npos;
}

// A circle of arrows, "a/ -> b/ -> a/", or empty.
std::string Circle(const RoomTable& rooms) {
  // None must stay the first value: marks[room] creates a missing entry as zero, which has to mean
  // "not visited yet". Open marks the rooms on the current path, Done those fully followed.
  enum class Mark { None, Open, Done };
  std::map<std::string, Mark> marks;
  std::vector<std::string> path;
  std::string found;
  const std::function<void(const std::string&)> visit = [&](const std::string& room) {
    marks[room] = Mark::Open;
    path.push_back(room);
    const auto row = rooms.find(room);
    if (row != rooms.end()) {
      for (const std::string& next : row->second) {
        if (!found.empty()) break;
        // An arrow from a room to itself is allowed and is no circle.
        if (next == room) continue;
        if (marks[next] == Mark::Open) {
          // An Open room is already on the path, so the circle is the path from there on. With the
          // path a/, b/, c/ and an arrow to a/, this gives "a/ -> b/ -> c/ -> a/"; rooms that
          // merely led into the circle are left out.
          const auto start = std::find(path.begin(), path.end(), next);
          for (auto it = start; it != path.end(); ++it) found += *it + " -> ";
          found += next;
        } else if (marks[next] == Mark::None) {
          visit(next);
        }
      }
    }
    path.pop_back();
    marks[room] = Mark::Done;
  };
  for (const auto& [room, arrows] : rooms) {
    if (found.empty() && marks[room] == Mark::None) visit(room);
  }
  return found;
}

bool IsSource(const std::filesystem::path& file) {
  static const std::set<std::string> kExtensions = {".c", ".cc", ".cpp", ".cxx", ".h", ".hpp"};
  return kExtensions.contains(file.extension().string());
}

bool LeftOut(const std::filesystem::directory_entry& folder) {
  const std::string name = folder.path().filename().string();
  return name.starts_with('.') || name == "node_modules" ||
         std::filesystem::exists(folder.path() / "CMakeCache.txt");
}

std::string Listed(const std::set<std::string>& rooms) {
  if (rooms.empty()) return "nothing of the project";
  std::string list;
  for (const std::string& room : rooms) list += (list.empty() ? "" : ", ") + room;
  return list;
}

}  // namespace

ReadTable ReadRoomTable(std::string_view page) {
  ReadTable read;
  const std::vector<std::string_view> lines = Lines(page);
  auto line = std::find_if(lines.begin(), lines.end(), [](std::string_view text) {
    const auto cells = Cells(text);
    return cells.size() == 2 && cells[0] == "room" && cells[1] == "may include";
  });
  if (line == lines.end()) {
    read.faults.push_back("no table headed \"| room | may include |\"");
    return read;
  }
  // The min keeps the iterator from passing the end when the head is the page's last line.
  line += std::min<std::ptrdiff_t>(2, lines.end() - line);  // the head, the dashes below it
  const auto first = line;
  for (; line < lines.end() && !Cells(*line).empty(); ++line) {
    const std::string row(Trimmed(*line));
    const auto cells = Cells(*line);
    const auto room = Quoted(cells[0]);
    if (cells.size() != 2 || room.size() != 1) {
      read.faults.push_back("a row without one room and one cell of arrows: " + row);
      continue;
    }
    std::set<std::string> arrows;
    for (const std::string& name : Quoted(cells[1])) arrows.insert(name);
    // The room joins its arrows so that one loop checks all the names; it is taken out again
    // below, which also drops an arrow from a room to itself.
    for (const std::string& name : room) arrows.insert(name);
    bool folders = true;
    for (const std::string& name : arrows) {
      if (!IsFolder(name)) {
        read.faults.push_back("`" + name + "` is no folder (one ends with /): " + row);
        folders = false;
      }
    }
    // A refused row adds no room, so an arrow to it from another row is reported as well.
    if (!folders) continue;
    arrows.erase(room[0]);
    // The first row of a room stands; a second one is reported and its arrows are dropped.
    if (!read.rooms.emplace(room[0], std::move(arrows)).second) {
      read.faults.push_back("the room " + room[0] + " has two rows");
    }
  }
  // This waits until all rows are read, because an arrow may point to a room further down the
  // table.
  for (const auto& [room, arrows] : read.rooms) {
    for (const std::string& target : arrows) {
      if (!read.rooms.contains(target)) {
        read.faults.push_back(room + " may include " + target + ", which has no row");
      }
    }
  }
  // Refused rows move the line on too, so this speaks only when no row followed the head.
  if (line == first) read.faults.push_back("the table has no rows");
  if (const std::string circle = Circle(read.rooms); !circle.empty()) {
    read.faults.push_back("the arrows make a circle: " + circle);
  }
  return read;
}

std::string RoomOf(const RoomTable& rooms, std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  const std::string_view folder = path.substr(0, slash + 1);
  std::string found;
  for (const auto& [room, arrows] : rooms) {
    // For core/codes/checksums.h both core/ and core/codes/ match, and the longer one wins
    // whatever the order of the map.
    if (folder.starts_with(room) && room.size() > found.size()) found = room;
  }
  return found;
}

std::vector<std::string> CheckIncludes(const std::filesystem::path& root, const RoomTable& rooms) {
  namespace fs = std::filesystem;
  std::vector<std::string> faults;
  for (const auto& [room, arrows] : rooms) {
    if (!fs::is_directory(root / room)) {
      faults.push_back("the room " + room + " has no folder in the tree");
    }
  }

  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->is_directory() && LeftOut(*it)) {
      // The iterator would otherwise enter the folder on its next step.
      it.disable_recursion_pending();
    } else if (it->is_regular_file() && IsSource(it->path())) {
      files.push_back(it->path().lexically_relative(root).generic_string());
    }
  }
  // Directory iteration has no fixed order; sorting makes the report the same on each run.
  std::sort(files.begin(), files.end());

  // Only blanks may stand before the #, so an include behind // does not match. The first group is
  // the opening mark, the second the name.
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  for (const std::string& file : files) {
    const std::string room = RoomOf(rooms, file);
    if (room.empty()) {
      faults.push_back(file + ": in no room of the table");
      continue;
    }
    // at() cannot throw here, since RoomOf gave a room of this same table.
    const std::set<std::string>& allowed = rooms.at(room);
    std::ifstream in(root / file);
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
      ++number;
      std::smatch include;
      if (!std::regex_search(text, include, kInclude)) continue;
      const std::string named = include[2].str();
      fs::path target = fs::path(named).lexically_normal();
      if (include[1] == "\"") {
        const fs::path beside = (fs::path(file).parent_path() / named).lexically_normal();
        // From core/codes/codes.cpp, "core/numbers.h" would be core/codes/core/numbers.h, which
        // does not exist, so the name keeps its reading from the root.
        if (fs::exists(root / beside)) target = beside;
      }
      const std::string targetRoom = RoomOf(rooms, target.generic_string());
      if (targetRoom.empty() || targetRoom == room || allowed.contains(targetRoom)) continue;
      std::ostringstream fault;
      fault << file << ':' << number << ": " << include[1] << named
            << (include[1] == "\"" ? "\"" : ">") << " is of " << targetRoom << ", which " << room
            << " may not include (it may include " << Listed(allowed) << ")";
      faults.push_back(fault.str());
    }
  }
  return faults;
}

}  // namespace layout
