// The Windows build's programs, run under wine by Linux tests. The build
// folder is named by the environment variable BASPACK_WINDOWS_BUILD
// (scripts/windows-test.sh sets it); the wine prefix is the one in it.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The command that runs `program` ("baspack.exe", "baslist.exe") of the
// Windows build under wine with `arguments`, for execv.
std::vector<std::string> UnderWine(const std::string& program,
                                   const std::vector<std::string>& arguments);

// The same as a shell command, through the emulator wrapper, for a tmux pane.
std::string UnderWineInShell(const std::string& program, const std::string& arguments);

// Starts wine's server and services once, with their streams closed, so that
// no test's standard streams or terminal are held by them and every run after
// it starts at once.
void StartWine();

}  // namespace testing_support
