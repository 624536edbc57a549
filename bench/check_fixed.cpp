// Exhaustive proof that the integer formatting of the echo equals
// std::to_chars: for precision 2 and 3, every float whose magnitude times
// 10^precision lies below 2^31 (both signs, zeros and subnormals included) is
// formatted both ways, right-aligned in the echo's widths (5 and 7), and the
// texts compared.  Not a test of the suite: it
// takes about a minute on many cores.  Prints the count checked and every
// mismatch; exits 1 on any.
//
//     check_fixed [THREADS]
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "common/output_stream.h"

static std::atomic<std::uint64_t> checked{0}, mismatches{0};

// Floats with bit patterns [begin, end) of one sign, checked at `precision`.
static void check_range(std::uint32_t begin, std::uint32_t end, int precision)
{
    const std::size_t width = precision == 2 ? 5 : 7;
    std::uint64_t count = 0, wrong = 0;
    for (std::uint32_t bits = begin; bits != end; ++bits) {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        char fast[fixed_text_size], exact[fixed_text_size];
        std::size_t length = fixed_digits_exact(fast, value, static_cast<int>(width), precision);
        std::memset(exact, ' ', width);
        std::to_chars_result made = std::to_chars(exact + width, exact + sizeof exact,
                                                  static_cast<double>(value),
                                                  std::chars_format::fixed, precision);
        std::size_t digits = static_cast<std::size_t>(made.ptr - exact) - width;
        std::size_t pad = digits < width ? width - digits : 0;
        std::memmove(exact + pad, exact + width, digits);
        std::size_t exact_length = pad + digits;
        ++count;
        if (length != exact_length || std::memcmp(fast, exact, length) != 0) {
            if (++wrong <= 5)
                std::printf("mismatch at %a, precision %d: %.*s against %.*s\n",
                            static_cast<double>(value), precision, static_cast<int>(length), fast,
                            static_cast<int>(exact_length), exact);
        }
    }
    checked += count;
    mismatches += wrong;
}

// The first bit pattern of a positive float whose scaled magnitude reaches
// 2^31, where the integer path hands over to std::to_chars.
static std::uint32_t first_outside(int precision)
{
    std::uint32_t low = 0, high = 0x7F800000;  // +infinity is outside
    while (low < high) {
        std::uint32_t middle = low + (high - low) / 2;
        float value;
        std::memcpy(&value, &middle, sizeof value);
        char digits[fixed_text_size];
        if (fixed_digits_exact(digits, value, 0, precision) != 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

int main(int argc, char** argv)
{
    unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1]))
                                : std::thread::hardware_concurrency();
    if (threads == 0)
        threads = 1;
    for (int precision : {2, 3}) {
        std::uint32_t end = first_outside(precision);
        std::vector<std::thread> workers;
        for (std::uint32_t sign : {0u, 0x80000000u})
            for (unsigned t = 0; t < threads; ++t) {
                std::uint32_t from = static_cast<std::uint32_t>(std::uint64_t{end} * t / threads);
                std::uint32_t to = static_cast<std::uint32_t>(std::uint64_t{end} * (t + 1) /
                                                              threads);
                workers.emplace_back(check_range, sign | from, sign | to, precision);
            }
        for (std::thread& worker : workers)
            worker.join();
        std::printf("precision %d: every float below %a in magnitude\n", precision, [&] {
            float v;
            std::memcpy(&v, &end, sizeof v);
            return static_cast<double>(v);
        }());
    }
    std::printf("%llu floats checked, %llu mismatches\n",
                static_cast<unsigned long long>(checked.load()),
                static_cast<unsigned long long>(mismatches.load()));
    return mismatches.load() == 0 ? 0 : 1;
}
