#include "input/decimal_field.h"

constexpr int field_bytes_examined = 21;

// The weight of each fractional digit in turn.  It starts at 1 and is
// multiplied by 0.1 in extended precision and rounded to single precision
// for every digit, so it drifts from an exact power of ten; the drift is the
// same for every field, so the weights are worked out once.
struct FractionWeights {
    float of[field_bytes_examined];
};

static constexpr FractionWeights fraction_weights = [] {
    FractionWeights weights{};
    float weight = 1.0f;
    for (float& next : weights.of) {
        weight = static_cast<float>(weight * 0.1L);
        next = weight;
    }
    return weights;
}();

float parse_decimal_field(const char* text)
{
    bool marked;
    return parse_decimal_field(text, marked);
}

float parse_decimal_field(const char* text, bool& marked)
{
    float result = 0.0f;
    unsigned worths_beyond_nine = 0;
    int fraction_digits = -1;  // digits after the point so far; -1 before it

    for (int position = 0; position < field_bytes_examined; ++position) {
        unsigned char byte = static_cast<unsigned char>(text[position]);
        // NUL ends the text; 'A' and every byte above it (all letters, all
        // bytes 0x80-0xFF) end the number.
        if (byte == 0 || byte >= 'A')
            break;
        if (byte == '.') {
            if (fraction_digits < 0)
                fraction_digits = 0;
            continue;
        }
        // Every other byte counts as a digit worth its code minus '0'.
        int digit = byte - '0';
        worths_beyond_nine |= static_cast<unsigned>(digit) > 9 ? 1u : 0u;
        if (fraction_digits < 0) {
            // The product is rounded to single precision before the digit is added.
            result = result * 10.0f;
            result = static_cast<float>(digit) + result;
        } else {
            // result + digit x weight, summed in extended precision and
            // rounded once to single.
            float weight = fraction_weights.of[fraction_digits++];
            result = static_cast<float>(static_cast<long double>(digit) * weight + result);
        }
    }
    marked = worths_beyond_nine != 0;
    return result;
}
