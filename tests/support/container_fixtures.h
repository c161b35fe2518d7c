// Containers for the tests, made from the format's facts alone and never from
// the core's layout: a .t64 and a .p00 built byte by byte, and a reader of
// .d64, .d71 and .d81 images that checks what an image written by the
// programs holds (its files, its BAM against its chains).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// A .t64 of `files` (name, program file with its load address): the header
// with room for `slots` entries, the entries, then the data one after the other.
inline std::string TapeArchive(const std::vector<std::pair<std::string, std::string>>& files,
                               size_t slots = 0, std::string signature = "C64S tape image file") {
  slots = std::max(slots, files.size());
  std::string tape = signature;
  tape.resize(32, '\0');
  tape += std::string(32, '\0');
  tape[0x20] = 0x01;
  tape[0x21] = 0x01;
  tape[0x22] = static_cast<char>(slots & 0xFF);
  tape[0x23] = static_cast<char>(slots >> 8);
  tape[0x24] = static_cast<char>(files.size());
  tape.replace(0x28, 8, "TESTTAPE");
  size_t dataAt = 64 + 32 * slots;
  std::string data;
  for (const auto& [name, program] : files) {
    std::string entry(32, '\0');
    entry[0] = 1;                        // a normal file
    entry[1] = static_cast<char>(0x82);  // PRG
    entry[2] = program[0];
    entry[3] = program[1];
    const unsigned end = (unsigned{static_cast<uint8_t>(program[0])} |
                          unsigned{static_cast<uint8_t>(program[1])} << 8) +
                         static_cast<unsigned>(program.size() - 2);
    entry[4] = static_cast<char>(end & 0xFF);
    entry[5] = static_cast<char>(end >> 8);
    const size_t at = dataAt + data.size();
    for (size_t i = 0; i < 4; ++i) entry[8 + i] = static_cast<char>(at >> (8 * i));
    std::string padded = name;
    padded.resize(16, ' ');
    entry.replace(16, 16, padded);
    tape += entry;
    data += program.substr(2);
  }
  tape.resize(dataAt, '\0');
  return tape + data;
}

// A .p00: "C64File", a zero, the name padded with zeros, a zero, the record
// size (0), then the program file.
inline std::string P00File(const std::string& name, const std::string& program) {
  std::string header("C64File", 7);
  header += '\0';
  std::string padded = name;
  padded.resize(16, '\0');
  return header + padded + std::string(2, '\0') + program;
}

// What an independent reader sees on a .d64, .d71 or .d81 image.
struct ImageSeen {
  std::string diskName;
  std::vector<std::pair<std::string, std::string>> files;  // name, bytes
  std::vector<std::string> faults;  // what does not agree with the format, in words
  unsigned blocksFree = 0;          // the BAM's counts, the directory's track left out
};

inline ImageSeen ReadImageIndependently(const std::string& image) {
  struct Kind {
    int tracks;
    int directoryTrack;
    int firstDirectorySector;
  };
  const bool d81 = image.size() == 819200 || image.size() == 822400;
  const bool d71 = image.size() == 349696 || image.size() == 351062;
  const Kind kind = d81 ? Kind{80, 40, 3} : d71 ? Kind{70, 18, 1} : Kind{35, 18, 1};
  const auto sectorsOn = [&](int track) {
    if (d81) return 40;
    const int t = track > 35 ? track - 35 : track;
    return t <= 17 ? 21 : t <= 24 ? 19 : t <= 30 ? 18 : 17;
  };
  const auto offset = [&](int track, int sector) {
    size_t before = 0;
    for (int t = 1; t < track; ++t) before += static_cast<size_t>(sectorsOn(t));
    return 256 * (before + static_cast<size_t>(sector));
  };
  const auto byte = [&](int track, int sector, int at) {
    return static_cast<uint8_t>(image[offset(track, sector) + static_cast<size_t>(at)]);
  };
  ImageSeen seen;
  std::set<std::pair<int, int>> used;  // every sector that the BAM must call taken
  // The header and the BAM's sectors, and the held track taken whole.
  if (d81) {
    for (int s = 0; s < 40; ++s) used.insert({40, s});
  } else {
    used.insert({18, 0});
    if (d71) {
      for (int s = 0; s < sectorsOn(53); ++s) used.insert({53, s});
    }
  }
  const int nameAt = d81 ? 4 : 144;
  const int headerTrack = kind.directoryTrack;
  for (int i = 0; i < 16 && byte(headerTrack, 0, nameAt + i) != 0xA0; ++i) {
    seen.diskName += static_cast<char>(byte(headerTrack, 0, nameAt + i));
  }
  // The directory, then each file's chain.
  std::set<std::pair<int, int>> visited;
  for (int t = kind.directoryTrack, s = kind.firstDirectorySector; t != 0;) {
    if (t != kind.directoryTrack || !visited.insert({t, s}).second) {
      seen.faults.push_back("the directory's chain is broken");
      break;
    }
    used.insert({t, s});
    for (int slot = 0; slot < 8; ++slot) {
      const int entry = slot * 32;
      if (byte(t, s, entry + 2) == 0) continue;
      std::string name;
      for (int i = 0; i < 16 && byte(t, s, entry + 5 + i) != 0xA0; ++i) {
        name += static_cast<char>(byte(t, s, entry + 5 + i));
      }
      std::string bytes;
      std::set<std::pair<int, int>> chain;
      unsigned blocks = 0;
      for (int ft = byte(t, s, entry + 3), fs = byte(t, s, entry + 4); ft != 0;) {
        if (ft > kind.tracks || fs >= sectorsOn(ft) || !chain.insert({ft, fs}).second ||
            used.count({ft, fs}) != 0) {
          seen.faults.push_back(name + ": its chain is broken");
          break;
        }
        used.insert({ft, fs});
        ++blocks;
        const int next = byte(ft, fs, 0);
        const int last = next == 0 ? byte(ft, fs, 1) : 255;
        bytes += image.substr(offset(ft, fs) + 2, static_cast<size_t>(last - 1));
        fs = byte(ft, fs, 1);
        ft = next;
      }
      if (blocks != static_cast<unsigned>(byte(t, s, entry + 30) | byte(t, s, entry + 31) << 8)) {
        seen.faults.push_back(name + ": its block count is wrong");
      }
      seen.files.emplace_back(name, bytes);
    }
    const int next = byte(t, s, 0);
    s = byte(t, s, 1);
    t = next;
  }
  // The BAM: each track's count and bitmap, which must call free exactly the
  // sectors that nothing uses.
  for (int track = 1; track <= kind.tracks; ++track) {
    int count = 0;
    int countTrack = 0, countSector = 0, countAt = 0, mapTrack = 0, mapSector = 0, mapAt = 0;
    if (d81) {
      countTrack = mapTrack = 40;
      countSector = mapSector = track <= 40 ? 1 : 2;
      countAt = 0x10 + 6 * ((track - 1) % 40);
      mapAt = countAt + 1;
    } else if (track <= 35) {
      countTrack = mapTrack = 18;
      countAt = 4 + 4 * (track - 1);
      mapAt = countAt + 1;
    } else {
      countTrack = 18;
      countAt = 0xDD + (track - 36);
      mapTrack = 53;
      mapAt = 3 * (track - 36);
    }
    for (int s = 0; s < sectorsOn(track); ++s) {
      const bool free = (byte(mapTrack, mapSector, mapAt + s / 8) >> (s % 8) & 1) != 0;
      count += free ? 1 : 0;
      if (free == (used.count({track, s}) != 0)) {
        seen.faults.push_back("the BAM calls track " + std::to_string(track) + " sector " +
                              std::to_string(s) + (free ? " free" : " taken"));
      }
    }
    if (count != byte(countTrack, countSector, countAt)) {
      seen.faults.push_back("the BAM's count of track " + std::to_string(track) + " is wrong");
    }
    if (track != kind.directoryTrack) seen.blocksFree += static_cast<unsigned>(count);
  }
  if (d81 && (byte(40, 0, 2) != 'D' || byte(40, 1, 2) != 'D' || byte(40, 1, 3) != 0xBB ||
              byte(40, 1, 0) != 40 || byte(40, 1, 1) != 2)) {
    seen.faults.push_back("the header or the BAM lacks the 1581's marks");
  }
  if (d71 && byte(18, 0, 3) != 0x80) seen.faults.push_back("the BAM lacks the double side's mark");
  return seen;
}

}  // namespace testing_support
