// The program's entry point on Windows: the wide command line as the C
// runtime splits it (the usual quoting rules), handed on as UTF-8 arguments,
// with the C runtime's streams binary, and the system's ports.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/windows/process.h"
#include "platform/windows/wide_text.h"
#include "ports/error_numbers.h"
#include "ports/run_ports.h"

namespace {

// The programs write through the handles; should anything use the C
// runtime's streams, they pass bytes unchanged too (CR LF stays CR LF).
void UseBinaryStreams() {
  for (const int fd : {0, 1, 2}) {
    // A stream the process was started without has no handle (-1, or -2).
    if (::_get_osfhandle(fd) > 0) ::_setmode(fd, _O_BINARY);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Before anything is opened or written.
  if (!c64::windows::MendStandardStreams()) return c64::kGeneralFailure;
  UseBinaryStreams();
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(c64::windows::NarrowFromWide(argv[i]));
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  pointers.push_back(nullptr);
  const c64::RunPorts ports{c64::SystemFileSystem(), c64::SystemProcess(), &c64::OpenTerminalPort};
  return c64::ProgramMain(argc, pointers.data(), ports);
}
