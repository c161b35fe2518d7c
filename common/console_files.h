// The console and file layer shared by both programs: the console, files of
// text and of bytes, names and numbers, and the stop.
#pragma once

#include "common/console.h"
#include "common/files.h"
#include "common/names_numbers.h"
#include "common/stop.h"
#include "common/system_calls.h"
#include "common/terminal_codes.h"
