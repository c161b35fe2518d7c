// What the Windows file-system port offers besides the port itself.
#pragma once

namespace c64::windows {

// Removes the file `name` from the console's control handler, which runs on
// a thread of its own while the program may be anywhere: no allocation,
// errors ignored (a FileRemover, handed to the abrupt end's cleanup). `name`
// as CreateTemporaryBeside gave it.
void RemoveFileFromSignal(const char* name) noexcept;

}  // namespace c64::windows
