#include "input/decimal_field.h"

constexpr int field_bytes_examined = 21;

// The weight of each fractional digit in turn.  The step starts at 1 and is
// multiplied by 0.1 in extended precision and rounded to single precision
// for every digit, so it drifts from an exact power of ten; the drift is
// the same for every field, so the steps are worked out once.
struct FractionSteps {
    float of[field_bytes_examined];
};

static constexpr FractionSteps fraction_steps = [] {
    FractionSteps steps{};
    float step = 1.0f;
    for (float& next : steps.of) {
        step = static_cast<float>(step * 0.1L);
        next = step;
    }
    return steps;
}();

// result + digit x step, summed in extended precision and rounded once to
// single.  The product (a digit of 6 bits times a step of 24) is exact in
// double.  When the sum is exact in double too, as the error term of
// Knuth's TwoSum shows, rounding it to single gives what the extended sum
// gives; only a sum that is not exact needs the extended unit.
static float add_fraction_digit(float result, int digit, float step)
{
    double part = static_cast<double>(digit) * static_cast<double>(step);
    double sum = part + static_cast<double>(result);
    double result_part = sum - part;
    double error = (part - (sum - result_part)) + (static_cast<double>(result) - result_part);
    if (error == 0.0)
        return static_cast<float>(sum);
    return static_cast<float>(static_cast<long double>(digit) * step + result);
}

float parse_decimal_field(const char* text)
{
    float result = 0.0f;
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
        if (fraction_digits < 0) {
            // The product is rounded to single precision before the digit is added.
            result = result * 10.0f;
            result = static_cast<float>(digit) + result;
        } else {
            result = add_fraction_digit(result, digit, fraction_steps.of[fraction_digits++]);
        }
    }
    return result;
}
