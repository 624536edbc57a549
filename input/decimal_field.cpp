#include "input/decimal_field.h"

#include <cmath>

constexpr int field_bytes_examined = 21;

// The weight of each fractional digit in turn, and where a sum with it is
// exact in double.  The step starts at 1 and is multiplied by 0.1 in
// extended precision and rounded to single precision for every digit, so it
// drifts from an exact power of ten; the drift is the same for every field,
// so the steps are worked out once.
//
// A digit (at most 47 in magnitude) times a step is exact in double.  Added
// to a result r, the sum is a multiple of the smaller of the two last bits
// of r and of the step, and below 2^53 of them when 2^(e - 22) <= |r| <
// 2^(e + 29), with 2^e the power of two at or below the step: then the sum is
// exact in double, and rounding it to single gives what the extended sum
// gives.  So is the sum with r = 0.
struct FractionStep {
    float weight;
    float exact_from;   // 2^(e - 22)
    float exact_below;  // 2^(e + 29)
};

struct FractionSteps {
    FractionStep of[field_bytes_examined];
};

static constexpr FractionSteps fraction_steps = [] {
    FractionSteps steps{};
    float weight = 1.0f;
    for (FractionStep& next : steps.of) {
        weight = static_cast<float>(weight * 0.1L);
        float power = 1.0f;  // 2^e, halved until it is at or below the weight
        while (power > weight)
            power /= 2.0f;
        next = FractionStep{weight, power / 4194304.0f, power * 536870912.0f};
    }
    return steps;
}();

// result + digit x weight, summed in extended precision and rounded once
// to single; in double where that is exact.
static float add_fraction_digit(float result, int digit, const FractionStep& step)
{
    float magnitude = std::fabs(result);
    if (result == 0.0f || (magnitude >= step.exact_from && magnitude < step.exact_below))
        return static_cast<float>(static_cast<double>(digit) * static_cast<double>(step.weight) +
                                  static_cast<double>(result));
    return static_cast<float>(static_cast<long double>(digit) * step.weight + result);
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
