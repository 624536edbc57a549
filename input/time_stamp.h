// The night a record belongs to, from its time stamp.
//
// A stamp is YYYYMMDDhhmm in Japan Standard Time.  Its night key is MMDD and
// its hour of night is hh + mm/60; a record taken at or before 18:00 belongs
// to the night that began the evening before, so its hour is counted past 24
// and its key is the previous evening's MMDD.  Bytes are not validated: each
// byte at positions 4-11 counts as a digit worth its code minus '0'.  The
// previous evening is the calendar's previous day when bytes 0-7 form a real
// Gregorian date; otherwise the key is simply MMDD - 1.
#pragma once

struct StampTime {
    float night_key;
    float hour;
};

// `stamp` holds at least 12 bytes; all 12 are read as they stand, also those
// after a NUL that ends a shorter stamp.
StampTime decode_time_stamp(const char* stamp);
