// What the POSIX entry point does before the program starts.
#pragma once

namespace c64::posix {

// Standard input, output or error that the program was started without are
// opened on the null device in their place, before the program opens
// anything else: no console text, key read or stop message ever goes to or
// comes from a file the program opened itself. False when one of them could
// not be mended (no null device, as in a bare chroot): the program must then
// end before it opens any file, as the first file would take its place, with
// the status of any other failure (162): nothing can be written safely.
bool MendStandardStreams();

}  // namespace c64::posix
