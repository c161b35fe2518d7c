// What the Windows entry point does before the program starts.
#pragma once

namespace c64::windows {

// Standard input, output or error that the program was started without are
// opened on the null device in their place, before the program opens
// anything else. False when one of them could not be mended: the program
// must then end with the status of any other failure (162).
bool MendStandardStreams();

}  // namespace c64::windows
