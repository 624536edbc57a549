/*
 * Turns one kept record into its console line. Both readings reach it through keep_observation(),
 * so records are echoed in the order they are stored.
 */
#include "input/observation_echo.h"

#include <cstring>

// The line is built whole: in the console's buffer when it has room for
// the longest line, else here and then copied.
void echo_observation(OutputStream& console, const Observation& entry, bool fainter)
{
    constexpr std::size_t value_width = 7;
    char line[2 * fixed_text_size + 8];
    char* room = output_room(console, sizeof line);
    char* text = room != nullptr ? room : line;
    std::size_t length = 0;
    text[length++] = ' ';
    text[length++] = ' ';
    length += format_fixed(text + length, entry.hour, 5, 2);
    text[length++] = ' ';
    if (fainter) {
        char number[fixed_text_size];
        std::size_t digits = format_fixed(number, entry.value, 0, 3);
        // The '<' takes one of the seven columns: 9.500 has five characters and gets one blank,
        // 12.500 has six and gets none. The test comes first because the subtraction is unsigned
        // and would wrap for a longer number, which instead widens the line.
        std::size_t pad = digits + 1 < value_width ? value_width - digits - 1 : 0;
        std::memset(text + length, ' ', pad);
        length += pad;
        text[length++] = '<';
        std::memcpy(text + length, number, digits);
        length += digits;
    } else {
        length += format_fixed(text + length, entry.value, static_cast<int>(value_width), 3);
    }
    text[length++] = ' ';
    text[length++] = '\n';
    if (room != nullptr)
        output_commit(console, length);
    else
        output_bytes(console, line, length);
}
