/*
 * Builds the command lines that run a Windows program under wine, as an argument vector or as
 * shell text, with every path derived from one environment variable.
 */
#include "tests/wine/windows_programs.h"

#include <cstdlib>
#include <stdexcept>

#include "tests/support/run_program.h"

namespace testing_support {

namespace {

std::string WindowsBuild() {
  const char* folder = std::getenv("BASPACK_WINDOWS_BUILD");
  // An empty value is refused like an unset one, since it would turn the prefix into `/wine` at
  // the root.
  if (folder == nullptr || *folder == '\0') {
    throw std::runtime_error("BASPACK_WINDOWS_BUILD names no Windows build folder");
  }
  return folder;
}

std::string Prefix() {
  return WindowsBuild() + "/wine";
}

}  // namespace

std::vector<std::string> UnderWine(const std::string& program,
                                   const std::vector<std::string>& arguments) {
  // execv searches no PATH, so env is given by its full path and finds wine itself.
  std::vector<std::string> command = {
      "/usr/bin/env",
      "WINEPREFIX=" + Prefix(),
      "WINEARCH=win64",
      "WINEDEBUG=-all",
      "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d",
      "wine",
      WindowsBuild() + "/" + program,
  };
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

// `arguments` goes in unquoted, so the shell splits `-o example.txt` into two words; callers quote
// what must stay whole.
std::string UnderWineInShell(const std::string& program, const std::string& arguments) {
  return "sh " + ShellQuoted(WINE_RUN_SCRIPT) + " " + ShellQuoted(Prefix()) + " " +
         ShellQuoted(WindowsBuild() + "/" + program) + " " + arguments;
}

void StartWine() {
  static bool started = false;
  if (started) return;
  const std::string command = "sh " + ShellQuoted(WINE_RUN_SCRIPT) + " " + ShellQuoted(Prefix()) +
                              " cmd /c exit 0 </dev/null >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("wine does not start");
  // Set only after success, so a failed start throws again for each later test.
  started = true;
}

}  // namespace testing_support
