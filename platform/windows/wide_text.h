// Text crosses the Windows API as UTF-16 and is UTF-8 everywhere else.
// Windows names may hold unpaired surrogates; such a surrogate is carried as
// the three bytes UTF-8 would give it, so that every name converts back to
// the very name it came from.
#pragma once

#include <string>
#include <string_view>

namespace c64::windows {

std::string NarrowFromWide(std::wstring_view wide);

// Bytes that do not form a character (nor such a surrogate) become U+FFFD,
// one for each byte.
std::wstring WideFromNarrow(std::string_view narrow);

// The same into `out`, ended by a 0, without allocating (for a control
// handler). False when it does not fit in `capacity` units.
bool WideFromNarrowInto(const char* narrow, wchar_t* out, size_t capacity);

}  // namespace c64::windows
