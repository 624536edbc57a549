// A name the user gave, as a message shows it: never obeyed by a terminal.
//
// The name is first put in the stream's encoding (text_for_stream()); then
// each control byte (below 0x20, and 0x7F) is written as an octal escape
// such as \033, and on a terminal or console each byte that is not valid
// text in its encoding (UTF-8, or Shift_JIS) as a hexadecimal one such as
// \x82, so that the user sees what the tool really got.  Pipes and files
// get every other byte as it is.  Plot file contents never pass here.
#pragma once

#include <cstdio>

#include "common/platform.h"

// The result lasts until the next call.
const char* shown_name(const char* name, NameEncoding encoding, std::FILE* stream);
