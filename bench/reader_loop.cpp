// The reader's time per record with its code and data warm: the typical
// case's data file (4999 records in 10 nights, as bench/bench.py makes it)
// read from memory again and again, decoded into the table and echoed to
// /dev/null, and the fastest round printed.  bench/run times whole runs,
// whose code and first records start cold; this loop shows what a change to
// the reader, the parsers or the echo gains, which is smaller than the
// noise of a whole run.  The same records are then read as an observing
// log (--log), which must keep close to the four-word reading.  POSIX only
// (fmemopen).
//
//     reader_loop [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/output_stream.h"
#include "input/log_reader.h"
#include "input/record_reader.h"

constexpr int record_count = 4999;
constexpr int night_count = 10;

// The records of bench.py's make_records(4999, 10).
static std::string typical_records()
{
    std::string records;
    for (int i = 0; i < record_count; ++i) {
        int night = i * night_count / record_count;
        int day = 1 + night % 28;
        int minute = 20 * 60 + (i * 7) % (10 * 60);
        int hour = minute / 60;
        minute %= 60;
        if (hour >= 24) {
            hour -= 24;
            day += 1;
        }
        double value = 11.0 + (i * 37 % 200) / 100.0;
        char line[64];
        int length = std::snprintf(line, sizeof line, "VSTAR 201703%02d%02d%02d %.2f V\r\n", day,
                                   hour, minute, value);
        records.append(line, static_cast<std::size_t>(length));
    }
    return records;
}

static ObservationTable table;
static LogProblems problems;
static char console_buffer[1 << 15];

// The fastest of `rounds` readings of the records in nanoseconds a record,
// by the four-word reading or as an observing log; 0 when one failed.
static double fastest_reading(const std::string& records, int rounds, bool log, std::FILE* sink)
{
    double fastest = 0;
    for (int round = 0; round < rounds; ++round) {
        std::FILE* data = fmemopen(const_cast<char*>(records.data()), records.size(), "rb");
        if (data == nullptr)
            return 0;
        OutputStream console;
        output_start(console, sink, console_buffer, sizeof console_buffer);
        auto start = std::chrono::steady_clock::now();
        ReadResult read = log ? read_log(data, table, console, every_record, problems)
                              : read_observations(data, table, console);
        auto end = std::chrono::steady_clock::now();
        std::fclose(data);
        if (!output_flush(console) || read.count != record_count)
            return 0;
        double nanoseconds = std::chrono::duration<double, std::nano>(end - start).count();
        if (round == 0 || nanoseconds < fastest)
            fastest = nanoseconds;
    }
    return fastest / record_count;
}

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? std::atoi(argv[1]) : 500;
    std::string records = typical_records();
    std::FILE* sink = std::fopen("/dev/null", "wb");
    if (sink == nullptr || rounds < 1)
        return 1;
    std::setvbuf(sink, nullptr, _IONBF, 0);
    double words = fastest_reading(records, rounds, false, sink);
    double log = fastest_reading(records, rounds, true, sink);
    if (words == 0 || log == 0)
        return 1;
    std::printf("reading, decoding and echo: %.1f ns a record (the fastest of %d rounds of %d "
                "records)\n",
                words, rounds, record_count);
    std::printf("the same records as an observing log (--log): %.1f ns a record\n", log);
    return 0;
}
