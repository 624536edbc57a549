// The number in a value field of a data record.
//
// parse_decimal_field() reads an unsigned decimal number with an optional
// fraction from a NUL-terminated text and never fails.  It looks at no more
// than the first 21 bytes and stops at NUL or at any byte from 'A' (0x41)
// upwards.  Every other byte counts as a digit worth its code minus '0', so
// ':' is 10 and '-' is -3; a second point only keeps the fraction going.
// The arithmetic is single precision with the rounding steps fixed below, so
// a text gives the same number on every platform.
#pragma once

float parse_decimal_field(const char* text);

// The same number; `marked` tells whether a byte it took for a digit is
// none: a byte below 'A' other than a digit and the point, such as the '<'
// or the ':' of an observing log.
float parse_decimal_field(const char* text, bool& marked);
