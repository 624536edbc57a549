// Exhaustive proof that the echo's formatting, format_fixed(), equals
// std::to_chars: in the echo's two formats, %5.2f and %7.3f, every float
// whose magnitude times 10^precision lies below 2^31, where format_fixed()
// works by integers (both signs, zeros and subnormals included), and the
// first 65536 floats beyond, where it hands over to std::to_chars, is
// formatted both ways and the texts compared.  Not a test of the suite: it
// takes about a minute on many cores (the unit tests compare a sample and
// every edge).  Prints the count checked and the first mismatches; exits 1
// on any.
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
        std::size_t length = format_fixed(fast, value, static_cast<int>(width), precision);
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

// The first bit pattern of a positive float whose magnitude times
// 10^precision reaches 2^31 (the product is exact in double).
static std::uint32_t first_outside(int precision)
{
    const double scale = precision == 2 ? 100.0 : 1000.0;
    std::uint32_t low = 0, high = 0x7F800000;  // +infinity is outside
    while (low < high) {
        std::uint32_t middle = low + (high - low) / 2;
        float value;
        std::memcpy(&value, &middle, sizeof value);
        if (static_cast<double>(value) * scale < 2147483648.0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Floats checked beyond the integer range.
constexpr std::uint32_t handover_margin = 65536;

int main(int argc, char** argv)
{
    unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1]))
                                : std::thread::hardware_concurrency();
    if (threads == 0)
        threads = 1;
    for (int precision : {2, 3}) {
        std::uint32_t outside = first_outside(precision);
        std::uint32_t end = outside + handover_margin;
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
        float first, last;
        std::uint32_t last_bits = end - 1;
        std::memcpy(&first, &outside, sizeof first);
        std::memcpy(&last, &last_bits, sizeof last);
        std::printf("precision %d: every float up to %a in magnitude (by integers below %a)\n",
                    precision, static_cast<double>(last), static_cast<double>(first));
    }
    std::printf("%llu floats checked, %llu mismatches\n",
                static_cast<unsigned long long>(checked.load()),
                static_cast<unsigned long long>(mismatches.load()));
    return mismatches.load() == 0 ? 0 : 1;
}
