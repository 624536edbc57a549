#include "input/decimal_field.h"

constexpr int field_bytes_examined = 21;

float parse_decimal_field(const char* text)
{
    float result = 0.0f;
    float step = 1.0f;  // weight of the next fractional digit
    bool after_point = false;

    for (int position = 0; position < field_bytes_examined; ++position) {
        unsigned char byte = static_cast<unsigned char>(text[position]);
        // NUL ends the text; 'A' and every byte above it (all letters, all
        // bytes 0x80-0xFF) end the number.
        if (byte == 0 || byte >= 'A')
            break;
        if (byte == '.') {
            after_point = true;
            continue;
        }
        // Every other byte counts as a digit worth its code minus '0'.
        int digit = byte - '0';
        if (!after_point) {
            // The product is rounded to single precision before the digit is added.
            result = result * 10.0f;
            result = static_cast<float>(digit) + result;
        } else {
            // The step is rounded on every pass, so it drifts from an exact
            // power of ten; the digit's contribution and the sum are rounded once.
            step = static_cast<float>(step * 0.1L);
            result = static_cast<float>(static_cast<long double>(digit) * step + result);
        }
    }
    return result;
}
