// The rule for the two axis answers, which the dialogue and the command
// line share: a decimal integer with an optional sign, nothing else, whose
// value lies in the answer's range.
#pragma once

#include <cstddef>

// True when `token` (of `length` bytes) is a decimal integer with an optional
// sign whose value lies in [low, high]; the value is then in `value`.
bool parse_axis_answer(const char* token, std::size_t length, int low, int high, int& value);
