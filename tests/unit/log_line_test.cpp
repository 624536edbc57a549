/*
 * Checks how log text turns into observations, first one line at a time through read_log_line,
 * then whole logs through read_bytes, which returns a reading's status, count and echo. Case
 * tables pair a text with its expected outcome, while two tests make random logs and compare one
 * way of reading with another. The whole-log readings fill the same table and problems objects, so
 * a test looks at these right after its own reading and copies out whatever must outlast the next
 * one. The flag of read_bytes chooses between the log reading, which judges line by line, and the
 * four-word reading, for which a line break is just another gap between words. The last tests
 * cover the choice of records by star and observer.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/output_stream.h"
#include "input/byte_blocks.h"
#include "input/log_line.h"
#include "input/log_reader.h"
#include "input/observation_echo.h"
#include "input/record_reader.h"
#include "reading.h"

namespace {

// Shared by the whole-log tests: a reading replaces what the one before it left here, so the
// entries belong to the latest read_bytes or read_into call only.
ObservationTable table;
// The log reading's account of refused lines: their count, the first ten with line number and
// reason, and the encoding found. Tests compare count with the number from their own log alone,
// which holds only because a reading starts it afresh.
LogProblems problems;
// Used by the fainter-than echo test, which points it at a new temporary file for each of its
// cases.
OutputStream console;
char console_buffer[1 << 12];

// What one line gives: an observation, or a skipped line, or the reason.
struct LineCase {
    // Passed on with its strlen, so a case can hold any control byte except NUL.
    const char* line;
    // Decides which of the other fields are compared: the numbers and marks for an observation,
    // the reason for a refused line, and nothing more for a skipped one. The zeros in refused and
    // skipped cases are therefore fillers.
    LineKind kind;
    // Month times 100 plus day of the evening on which the night began, without the year: 25
    // August gives 825. One o'clock on 1 January 2018 still belongs to the night of 31 December
    // and gives 1231.
    float night_key;
    // Counted from midnight at the start of the night's date, so it runs on past 24. 01:30 on 26
    // August is 24 + 1.5 = 25.5 in the night 825, and 18:00 on 25 August is 24 + 18 = 42 in the
    // night 824, while 20:00 stays with its own date.
    float hour;
    // Without a point the last digit is the tenths: 63 is 6.3, 125 is 12.5 and 12345 is 1234.5.
    // With a point the number is taken as written, so 9.87 stays 9.87.
    float value;
    // Set by one '<' in front of the number: <125 gives 12.5 and true. A second '<' leaves no
    // number where one must start, so the line is refused.
    bool fainter;
    // Set by one ':' right after the number, also with a band behind it: 118:V gives 11.8 and
    // true. In the other order, 64V:, the line is refused.
    bool uncertain;
    const char* reason;  // for not_observation
};

// Short names for the three kinds, so that the rows of the case table stay readable.
constexpr LineKind seen = LineKind::observation;
constexpr LineKind skipped = LineKind::skipped;
constexpr LineKind refused = LineKind::not_observation;

// Gives the reason as a string that can be compared. Only meaningful for a line of kind
// not_observation, which the caller checks first.
std::string reason_of(const LogLine& line)
{
    // describe_problem writes into this array and returns the length, and the string is built from
    // that length, so no terminating NUL is relied on.
    char text[reason_text_size];
    return std::string(text, describe_problem(line, text));
}

// Runs each case through read_log_line by itself, with no file, echo or selection involved. A
// failure here therefore lies in the judging of a line and not in how lines are cut out of a log.
TEST(LogLine, ReadsEachLineAsTheObserverMeantIt)
{
    // clang-format off
    const LineCase cases[] = {
        {"RCRB 201708252030 63 Tny", seen, 825, 20.5f, 6.3f, false, false, ""},
        {"CHCYG 201708252035 <125 Tny clouds", seen, 825, 20.583334f, 12.5f, true, false, ""},
        {"RCRB 201708252100 64: Tny", seen, 825, 21.0f, 6.4f, false, true, ""},
        {"CHCYG 201708252110 118: Tny", seen, 825, 21.166666f, 11.8f, false, true, ""},
        {"RCRB 201708260130 65 Tny moon nearby", seen, 825, 25.5f, 6.5f, false, false, ""},
        {"X 201708252100 8.3 A", seen, 825, 21.0f, 8.3f, false, false, ""},
        {"X 201708252100 125V A", seen, 825, 21.0f, 12.5f, false, false, ""},
        {"X 201708252100 <140C A", seen, 825, 21.0f, 14.0f, true, false, ""},
        {"X 201708252100 118:V", seen, 825, 21.0f, 11.8f, false, true, ""},
        {"X 201708252100 .5", seen, 825, 21.0f, 0.5f, false, false, ""},
        {"X 201708252100 7.", seen, 825, 21.0f, 7.0f, false, false, ""},
        {"X 201708252100 12345", seen, 825, 21.0f, 1234.5f, false, false, ""},
        {"\t X\t 201708252100   9.87 \t", seen, 825, 21.0f, 9.87f, false, false, ""},
        // Hours after midnight on the evening's date, and on the next date.
        {"X 201708252530 6", seen, 825, 25.5f, 6.0f, false, false, ""},
        {"X 201708253359 6", seen, 825, 33.983334f, 6.0f, false, false, ""},
        {"X 201708251800 6", seen, 824, 42.0f, 6.0f, false, false, ""},
        {"X 2017082521004599 6", seen, 825, 21.0f, 6.0f, false, false, ""},
        // The night key across the ends of a month and a year, and a leap day.
        {"X 201709010100 6", seen, 831, 25.0f, 6.0f, false, false, ""},
        {"X 201801010100 6", seen, 1231, 25.0f, 6.0f, false, false, ""},
        {"X 201603010100 6", seen, 229, 25.0f, 6.0f, false, false, ""},
        // The years are those of four digits, 0000 to 9999.
        {"X 999912313359 6", seen, 1231, 33.983334f, 6.0f, false, false, ""},
        {"X 999912312000 6", seen, 1231, 20.0f, 6.0f, false, false, ""},
        {"X 000001010100 6", seen, 1231, 25.0f, 6.0f, false, false, ""},
        {"X 000001010000 6", seen, 1231, 24.0f, 6.0f, false, false, ""},
        {"X 999912322000 6", refused, 0, 0, 0, false, false,
         "the time stamp '999912322000' is not a real date"},
        {"X 000000312000 6", refused, 0, 0, 0, false, false,
         "the time stamp '000000312000' is not a real date"},
        {"", skipped, 0, 0, 0, false, false, ""},
        {" \t  ", skipped, 0, 0, 0, false, false, ""},
        {"# RCRB 201708252030 63", skipped, 0, 0, 0, false, false, ""},
        {"#", skipped, 0, 0, 0, false, false, ""},
        {"2006 Feb. observations", refused, 0, 0, 0, false, false,
         "the time stamp 'Feb.' is not 12 digits"},
        {"==================", refused, 0, 0, 0, false, false, "no time stamp"},
        {"Total: 23 obs.", refused, 0, 0, 0, false, false, "the time stamp '23' is not 12 digits"},
        {"X 20170825203 6", refused, 0, 0, 0, false, false,
         "the time stamp '20170825203' is not 12 digits"},
        {"X 2017082520x0 6", refused, 0, 0, 0, false, false,
         "the time stamp '2017082520x0' is not 12 digits"},
        // A byte just below '0' is no digit, also in the minutes.
        {"X 20170825203/ 6", refused, 0, 0, 0, false, false,
         "the time stamp '20170825203/' is not 12 digits"},
        {"X 2017082/2030 6", refused, 0, 0, 0, false, false,
         "the time stamp '2017082/2030' is not 12 digits"},
        {"X 2017082520301 6", seen, 825, 20.5f, 6.0f, false, false, ""},
        {"X 201708252030- 6", refused, 0, 0, 0, false, false,
         "the time stamp '201708252030-' is not 12 digits"},
        {"X 201713252030 6", refused, 0, 0, 0, false, false,
         "the time stamp '201713252030' is not a real date"},
        {"X 201702292030 6", refused, 0, 0, 0, false, false,
         "the time stamp '201702292030' is not a real date"},
        {"X 201708002030 6", refused, 0, 0, 0, false, false,
         "the time stamp '201708002030' is not a real date"},
        {"X 201708253430 6", refused, 0, 0, 0, false, false,
         "the time stamp '201708253430' has the hour 34, not 00 to 33"},
        {"X 201708252060 6", refused, 0, 0, 0, false, false,
         "the time stamp '201708252060' has the minute 60, not 00 to 59"},
        {"X 201708252030", refused, 0, 0, 0, false, false, "no value"},
        {"X 201708252030 <", refused, 0, 0, 0, false, false, "the value '<' has no digits"},
        {"X 201708252030 V", refused, 0, 0, 0, false, false, "the value 'V' has no digits"},
        {"X 201708252030 :", refused, 0, 0, 0, false, false, "the value ':' has no digits"},
        {"X 201708252030 .", refused, 0, 0, 0, false, false, "the value '.' has no digits"},
        {"X 201708252030 <.:V", refused, 0, 0, 0, false, false,
         "the value '<.:V' has no digits"},
        {"X 201708252030 <<125", refused, 0, 0, 0, false, false,
         "the value '<<125' has no digits"},
        {"X 201708252030 -1", refused, 0, 0, 0, false, false, "the value '-1' has no digits"},
        {"X 201708252030 6.3.1", refused, 0, 0, 0, false, false,
         "the value '6.3.1' has two points"},
        {"X 201708252030 12,5", refused, 0, 0, 0, false, false,
         "the value '12,5' has ',' after its number"},
        {"X 201708252030 64::", refused, 0, 0, 0, false, false,
         "the value '64::' has ':' after its number"},
        {"X 201708252030 64V:", refused, 0, 0, 0, false, false,
         "the value '64V:' has ':' after its number"},
        {"X 201708252030 1<2", refused, 0, 0, 0, false, false,
         "the value '1<2' has '<' after its number"},
        {"X 201708252030 6\x01" "3", refused, 0, 0, 0, false, false,
         "the value '6?3' has byte 0x01 after its number"},
        {"X 201708252030 6\xe2\x80\x93" "3", refused, 0, 0, 0, false, false,
         "the value '6\xe2\x80\x93" "3' has byte 0xE2 after its number"},
        // Typed with the IME on: full-width digits (３８ in UTF-8 and in
        // Shift_JIS, and after a digit), full-width blanks in the words judged.
        {"X 201708252030 \xef\xbc\x93\xef\xbc\x98 Tny", refused, 0, 0, 0, false, false,
         "the value '\xef\xbc\x93\xef\xbc\x98' is in full-width digits"},
        {"X 201708252030 <\x82\x52\x82\x57", refused, 0, 0, 0, false, false,
         "the value '<\x82\x52\x82\x57' is in full-width digits"},
        {"X 201708252030 3\xef\xbc\x98", refused, 0, 0, 0, false, false,
         "the value '3\xef\xbc\x98' is in full-width digits"},
        {"X 201708252030 \xef\xbc\x9c" "38", refused, 0, 0, 0, false, false,  // ＜ is no '<'
         "the value '\xef\xbc\x9c" "38' has no digits"},
        {"SSCYG\xe3\x80\x80" "201708252010\xe3\x80\x80" "38", refused, 0, 0, 0, false, false,
         "the line is split by full-width blanks"},
        {"SSCYG 201708252010\xe3\x80\x80" "38 Tny", refused, 0, 0, 0, false, false,
         "the line is split by full-width blanks"},
        {"SSCYG\x81\x40" "201708252010 38", refused, 0, 0, 0, false, false,
         "the line is split by full-width blanks"},
        {"SSCYG 201708252010 38\x81\x40" "Tny", refused, 0, 0, 0, false, false,
         "the line is split by full-width blanks"},
        // Only the words judged count: a blank in the observer or a remark,
        // and 81 40 ending a UTF-8 character (ぁ@), are no reason.
        {"SSCYG 201708252010 3.8.1 T\xe3\x80\x80ny", refused, 0, 0, 0, false, false,
         "the value '3.8.1' has two points"},
        {"SSCYG 201708252010 38 Tny \xe3\x80\x80", seen, 825, 20.166666f, 3.8f, false, false, ""},
        {"SSCYG 201708252010 38\xe3\x81\x81@", refused, 0, 0, 0, false, false,
         "the value '38\xe3\x81\x81@' has byte 0xE3 after its number"},
        // In Shift_JIS, 81 40 stepped over as a character's second byte and '@'.
        {"SSCYG 201708252010 38\x89\x81\x40", refused, 0, 0, 0, false, false,
         "the value '38\x89\x81@' has byte 0x89 after its number"},
        {"X 12345678901234567890abcdefghij 6", refused, 0, 0, 0, false, false,
         "the time stamp '12345678901234567890abcd...' is not 12 digits"},
        // A word cut before a character's continuation bytes.
        {"X 1234567890123456789012\xe3\x81\x82 6", refused, 0, 0, 0, false, false,
         "the time stamp '1234567890123456789012...' is not 12 digits"},
    };
    // clang-format on
    for (const LineCase& c : cases) {
        // A new object for each case, so that no mark or value of the line before can make a case
        // pass.
        LogLine line;
        read_log_line(c.line, std::strlen(c.line), line);
        // A wrong kind ends the whole test, since the other fields could not be judged sensibly;
        // the cases after it are then not run.
        ASSERT_EQ(line.kind, c.kind) << c.line;
        if (c.kind == refused) {
            EXPECT_EQ(reason_of(line), c.reason) << c.line;
        } else if (c.kind == seen) {
            // Compared exactly, because night keys are whole numbers up to 1231 and a float holds
            // those without rounding.
            EXPECT_EQ(line.observation.night_key, c.night_key) << c.line;
            // Minutes make fractions that a float can't hold exactly: 20:35 is 20 + 35/60, written
            // 20.583334f in the table. The comparison therefore allows for the last few bits.
            EXPECT_FLOAT_EQ(line.observation.hour, c.hour) << c.line;
            EXPECT_FLOAT_EQ(line.observation.value, c.value) << c.line;
            EXPECT_EQ(line.fainter, c.fainter) << c.line;
            EXPECT_EQ(line.uncertain, c.uncertain) << c.line;
        }
    }
}

// Takes decode_observation as the measure and asks that the log's reading give the very same
// float, for plain values and for values with marks or a band around them.
TEST(LogLine, APlainValueIsTheDataFilesFloat)
{
    // The same digits and point give the same float as the four-word
    // reading, marks and letters aside, also where rounding is at stake.
    // clang-format off
    const char* values[] = {"63", "12.5", "20", "20.5", "0.1", "11.87", "9.999", "125",
                            "99999999999999999999", "1.00000001", "0012.30", ".0625", "12.0625",
                            "123456789.123456789",
                            // Longer than the parser reads, and than the copy it is given.
                            "1234567890123456789012345678901234567890",
                            "00000000000000000000000000000000000000012.5"};
    // clang-format on
    for (const char* value : values) {
        // The time stamp has to be the one written into the log line below, since hour and night
        // key are compared along with the value.
        Observation classic = decode_observation("201708252130", value);
        // The value with each mark and a band: prefix, value, suffix.
        const char* forms[][2] = {{"", ""}, {"<", ""}, {"", ":"}, {"", "V"}, {"<", ":CCD"}};
        // Each value goes through five lines. For 12.5 they hold 12.5, <12.5, 12.5:, 12.5V and
        // <12.5:CCD, and each must give the float of the bare 12.5.
        for (const auto& form : forms) {
            std::string text = "S 201708252130 ";
            text.append(form[0]).append(value).append(form[1]).append(" A");
            LogLine line;
            read_log_line(text.data(), text.size(), line);
            ASSERT_EQ(line.kind, LineKind::observation) << text;
            // Exact equality on purpose: a parser that rounds the last bit another way would pass
            // a tolerant comparison, and the same value would then differ between the two
            // readings.
            EXPECT_EQ(line.observation.value, classic.value) << text;
            EXPECT_EQ(line.observation.hour, classic.hour) << text;
            EXPECT_EQ(line.observation.night_key, classic.night_key) << text;
        }
    }
}

TEST(LogLine, TheFainterThanEchoPutsItsMarkBeforeTheNumber)
{
    // clang-format off
    struct { float value; const char* echo; } cases[] = {
        {12.5f, "  20.50 <12.500 \n"},
        {6.3f, "  20.50  <6.300 \n"},
        {125.0f, "  20.50 <125.000 \n"},
        {1234.5f, "  20.50 <1234.500 \n"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The clock's count in the name keeps the cases, and one run and the next, from meeting in
        // the same file.
        std::string path = (std::filesystem::temp_directory_path() /
                            ("nightplot-test-echo-" +
                             std::to_string(
                                 std::chrono::steady_clock::now().time_since_epoch().count())))
                               .string();
        // Opened for writing and reading, since the same handle is read back below; binary, so
        // that the line breaks come back byte for byte.
        std::FILE* echo = std::fopen(path.c_str(), "w+b");
        ASSERT_NE(echo, nullptr);
        // From here on the stream collects its bytes in console_buffer, which outlives the
        // stream's use because both stand at namespace scope.
        output_start(console, echo, console_buffer, sizeof console_buffer);
        echo_observation(console, Observation{825.0f, 20.5f, c.value}, true);
        // Has to come before the rewind and the read: until the flush the echoed line may still
        // sit in console_buffer, and the file would read as empty.
        output_flush(console);
        std::rewind(echo);
        // The longest line expected has 19 bytes, so 64 leave room for surplus output to show up
        // in the comparison instead of being cut off.
        char bytes[64] = {};
        std::size_t got = std::fread(bytes, 1, sizeof bytes, echo);
        // The file is closed and removed before the comparison, so a wrong echo leaves nothing
        // behind in the temporary directory.
        std::fclose(echo);
        std::filesystem::remove(path);
        EXPECT_EQ(std::string(bytes, got), c.echo);
    }
}

// A log's bytes read through read_log (or, for the comparison, through
// read_observations), with the echo kept.
Reading read_bytes(const std::string& bytes, bool log = true,
                   const RecordSelection& selection = every_record)
{
    // The Reading returned is the caller's own, but table and problems are the shared ones. What a
    // test wants from them it must take before it calls read_bytes again.
    return read_into(table, bytes, log, selection, problems);
}

// Formats an entry as "line: reason", for instance "2: no time stamp". The index must be below
// both problems.count and ten, as later lines are counted without an entry.
std::string named_problem(int index)
{
    const NamedProblem& named = problems.named[index];
    // The reason is taken by its stored length, so the string holds just the bytes recorded for
    // this entry.
    return std::to_string(named.line) + ": " + std::string(named.reason, named.reason_length);
}

// Five lines of one night. The last is stamped 01:30 on the next date and so has to come out as
// 25.50, after the 21.17 of the line before it.
const char issue_log[] = "RCRB 201708252030 63 Tny\n"
                         "CHCYG 201708252035 <125 Tny clouds\n"
                         "RCRB 201708252100 64: Tny\n"
                         "CHCYG 201708252110 118: Tny\n"
                         "RCRB 201708260130 65 Tny moon nearby\n";

TEST(LogReader, StoresTheObservationsWithTheirMarksAndEchoesThem)
{
    Reading r = read_bytes(issue_log);
    // The status and the count are asserted, not just expected, because the checks below index the
    // table up to the fifth record.
    ASSERT_EQ(r.result.status, ReadStatus::complete);
    ASSERT_EQ(r.result.count, 5);
    EXPECT_EQ(r.echo, "  20.50   6.300 \n"
                      "  20.58 <12.500 \n"
                      "  21.00   6.400 \n"
                      "  21.17  11.800 \n"
                      "  25.50   6.500 \n");
    // Only <125 counts. The two values with ':' are stored like plain ones, and the echo shows no
    // sign of their mark either.
    EXPECT_EQ(table.fainter_count, 1);
    const bool fainter[] = {false, true, false, false, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(table.fainter[i], fainter[i]) << i;
    // The stored value is the bare 12.5; that the star was fainter is told by the flag in
    // table.fainter alone.
    EXPECT_EQ(table.value[1], 12.5f);
    EXPECT_EQ(problems.count, 0);
}

TEST(LogReader, NamesTheFirstTenLinesThatAreNotObservationsAndCountsTheRest)
{
    std::string log = "2006 Feb. observations\n"
                      "==========\n"
                      "\n"
                      "# star stamp value observer\n"
                      "RCRB 201708252030 63 Tny\n";
    for (int i = 0; i < 12; ++i)
        log += "RCRB 2017082520" + std::to_string(10 + i) + "\n";
    log += "Total: 23 obs.";
    Reading r = read_bytes(log);
    EXPECT_EQ(r.result.count, 1);
    EXPECT_EQ(r.echo, "  20.50   6.300 \n");
    // Two refused lines at the top, twelve without a value and the last one: 2 + 12 + 1 = 15. Ten
    // of them are named and five only counted.
    EXPECT_EQ(problems.count, 15);
    EXPECT_EQ(named_problem(0), "1: the time stamp 'Feb.' is not 12 digits");
    EXPECT_EQ(named_problem(1), "2: no time stamp");
    EXPECT_EQ(named_problem(2), "6: no value");
    EXPECT_EQ(named_problem(9), "13: no value");
}

TEST(LogReader, AppliesTheTextRules)
{
    // The reference log. Each variant in the table below differs from it only in bytes that must
    // not change the outcome.
    const std::string plain = "S 201708252030 12.9 A\nS 201708252100 <11.2 A remark\n";
    // clang-format off
    struct { const char* name; std::string bytes; } same[] = {
        {"CR LF", "S 201708252030 12.9 A\r\nS 201708252100 <11.2 A remark\r\n"},
        {"a CR inside words", "S 2017082520\r30 1\r2.9 A\nS 2\r01708252100 <11.2\r\r A remark\n"},
        {"Ctrl-Z after the last line", plain + "\x1aS 201708252130 13 A\n"},
        {"no final line break", "S 201708252030 12.9 A\nS 201708252100 <11.2 A remark"},
        {"a byte-order mark", "\xef\xbb\xbf" + plain},
        {"tabs", "S\t201708252030\t12.9\tA\nS\t\t201708252100 <11.2\tA remark\n"},
    };
    // clang-format on
    std::string expected = read_bytes(plain).echo;
    // Checks the reference itself first; otherwise a fault common to all the logs would make the
    // variants agree with a wrong echo.
    ASSERT_EQ(expected, "  20.50  12.900 \n  21.00 <11.200 \n");
    for (const auto& c : same) {
        Reading r = read_bytes(c.bytes);
        EXPECT_EQ(r.result.count, 2) << c.name;
        EXPECT_EQ(r.echo, expected) << c.name;
        EXPECT_EQ(problems.count, 0) << c.name;
    }
    // A Ctrl-Z ends a line as it ends the input.
    Reading stopped = read_bytes(plain + "S 2017\x1a"
                                         "08252130 13 A\n");
    // The third line ends at the Ctrl-Z in the middle of its stamp, so only 2017 is left to judge.
    // The digits and the value behind the Ctrl-Z are not read, and the two lines before it stand.
    EXPECT_EQ(stopped.echo, expected);
    ASSERT_EQ(problems.count, 1);
    EXPECT_EQ(named_problem(0), "3: the time stamp '2017' is not 12 digits");
    // A byte-order mark anywhere else belongs to its word; a lone CR joins
    // two lines into one.
    Reading mark = read_bytes(plain + "\xef\xbb\xbfS 201708252130 13 A\n");
    // On the third line the three bytes of the mark are simply the start of the star's name. The
    // stamp and the value are still in their places, so the line counts as an observation.
    EXPECT_EQ(mark.result.count, 3);
    Reading joined = read_bytes("S 201708252030 12.9 A\rS 201708252100 11.2 A\n");
    // With the CR dropped, the observer's A runs into the next line's S and the rest becomes a
    // remark. Only the 12.9 is an observation.
    EXPECT_EQ(joined.result.count, 1);
    EXPECT_EQ(joined.echo, "  20.50  12.900 \n");
}

TEST(LogReader, TheFirstLineThatTellsGivesTheLogsEncoding)
{
    // The stamp is refused in these lines, so they also show that a line which is no observation
    // can settle the encoding.
    const std::string japanese_utf8 = "RCRB 2026\xe5\xb9\xb4 6.0 \xe8\xa6\xb3\n";
    // The byte 0x94 is followed by a plain ASCII N as its second byte, so the letter alone doesn't
    // show that it is half of a character.
    const std::string japanese_sjis = "RCRB 2026\x94N 6.0 \x8a\xcf\x91\xaa\n";
    // The byte 0xFF can't begin a character in UTF-8 or in Shift_JIS, so this line tells nothing;
    // if no other line does, UTF-8 is reported.
    const std::string neither = "RCRB 2026\xff 6.0\n";
    const std::string observation = "RCRB 201708252030 63 Tny\n";
    // clang-format off
    struct { const char* what; std::string log; TextEncoding encoding; } cases[] = {
        {"ASCII alone", observation + "RCRB 2017\n", TextEncoding::utf8},
        {"UTF-8", observation + japanese_utf8, TextEncoding::utf8},
        {"Shift_JIS", observation + japanese_sjis, TextEncoding::shift_jis},
        {"the first that tells", japanese_sjis + japanese_utf8, TextEncoding::shift_jis},
        {"a line of neither passed over", neither + japanese_sjis, TextEncoding::shift_jis},
        {"neither alone", neither, TextEncoding::utf8},
        {"a byte-order mark", "\xef\xbb\xbf" + japanese_sjis, TextEncoding::utf8},
        {"an observation", "RCRB 201708252030 63 \x8a\xcf\x91\xaa\n", TextEncoding::shift_jis},
        {"a comment", "# \x8a\xcf\x91\xaa\n" + japanese_utf8, TextEncoding::shift_jis},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Sets the opposite of the expected answer beforehand, so that a reading which leaves the
        // encoding untouched fails, also in the cases where the answer is merely the default.
        problems.encoding = c.encoding == TextEncoding::utf8 ? TextEncoding::shift_jis
                                                             : TextEncoding::utf8;
        read_bytes(c.log);
        EXPECT_EQ(problems.encoding, c.encoding) << c.what;
    }
    // A line of another star is passed over unread: the star's tells.
    RecordSelection rcrb = every_record;
    rcrb.star = "RCRB";
    // The name goes with an explicit length, which must match the bytes to be compared: 4 for
    // RCRB.
    rcrb.star_length = 4;
    read_into(table, "SSCYG 2026\x94N 6.0\n" + japanese_utf8, true, rcrb, problems);
    // The last case above left Shift_JIS here, so this UTF-8 must come from the reading just done,
    // and from the RCRB line, not from the SSCYG line ahead of it.
    EXPECT_EQ(problems.encoding, TextEncoding::utf8);
}

TEST(LogReader, ReadsLinesAcrossTheEndOfABlockAndCountsThem)
{
    // Blanks move two lines across the first block's end at every offset
    // near it, and then empty lines move two bad ones, whose line numbers
    // stay right.
    const std::string lines = "S 201708252030 12.9 A\r\nS 201708252100 11.2 A\n";
    // The two lines begin at offset data_block_size + 1 - shift. With shift 0 they start just
    // behind the first block's end, and with the largest shift their last byte is the block's
    // last, so the boundary falls once at each place within them.
    for (std::size_t shift = 0; shift <= lines.size() + 1; ++shift) {
        // Two empty lines and a line of blanks go first. They must give neither a record nor a
        // problem while they push the data along.
        Reading r = read_bytes("\n\n" + std::string(data_block_size - 2 - shift, ' ') + "\n" +
                               lines);
        ASSERT_EQ(r.result.count, 2) << shift;
        EXPECT_EQ(r.echo, "  20.50  12.900 \n  21.00  11.200 \n") << shift;
        ASSERT_EQ(problems.count, 0) << shift;
    }
    // The two bad lines take 19 bytes together, so shifts up to 40 carry them from the start of
    // the second block to well inside the first.
    for (std::size_t shift = 0; shift <= 40; ++shift) {
        Reading r = read_bytes(std::string(data_block_size - shift, '\n') +
                               "S 201708252030\nS 1\n");
        ASSERT_EQ(problems.count, 2) << shift;
        // There are data_block_size - shift empty lines ahead, so the first bad line has that
        // number plus one. An empty line lost or counted twice at the boundary would show here.
        EXPECT_EQ(named_problem(0), std::to_string(data_block_size - shift + 1) + ": no value")
            << shift;
        EXPECT_EQ(named_problem(1), std::to_string(data_block_size - shift + 2) +
                                        ": the time stamp '1' is not 12 digits")
            << shift;
    }
}

TEST(LogReader, ReadsALineLongerThanABlockByItsFirstBlock)
{
    // Three blocks of one letter, so the first line goes on through whole blocks that hold no line
    // break at all.
    std::string remark(3 * data_block_size, 'r');
    Reading r = read_bytes("S 201708252030 12.9 A " + remark + "\nS 201708252100 11.2 A\n" +
                           std::string(2 * data_block_size, 'x') + "\nS 1\n");
    EXPECT_EQ(r.result.count, 2);
    EXPECT_EQ(r.echo, "  20.50  12.900 \n  21.00  11.200 \n");
    ASSERT_EQ(problems.count, 2);
    // The line of x's fills two blocks and yet is one line with one problem. The next bad line is
    // number 4, so a long line moves the count on by one only.
    EXPECT_EQ(named_problem(0), "3: no time stamp");
    EXPECT_EQ(named_problem(1), "4: the time stamp '1' is not 12 digits");
}

TEST(LogReader, ALastLineLongerThanABlockIsReadByItsFirstBlockAlone)
{
    // Without a final line break the rest of the last line is still no line
    // of its own, however long it is.
    const std::string first = "S 201708252030 12.9 A\n";
    // The stamp and the value stand at the front of the line, so its first block is enough to read
    // the observation.
    const std::string last = "S 201708252100 11.2 A ";
    for (std::size_t rest : {std::size_t{1}, std::size_t{100}, data_block_size / 2,
                             data_block_size + 7, 2 * data_block_size}) {
        // The last line is filled up to exactly data_block_size bytes with r, and the x's follow.
        // Taken as a line of their own they would be one word without a stamp, which the check on
        // problems.count would catch.
        std::string log = first + last + std::string(data_block_size - last.size(), 'r') +
                          std::string(rest, 'x');
        Reading r = read_bytes(log);
        EXPECT_EQ(r.result.count, 2) << rest;
        EXPECT_EQ(r.echo, "  20.50  12.900 \n  21.00  11.200 \n") << rest;
        EXPECT_EQ(problems.count, 0) << rest;
    }
}

// The reader's lines against read_log_line() on the same lines with their
// CRs taken out: random lines of words of every length around the reader's
// eight-byte steps, gaps of blanks and tabs, control bytes inside words and
// CRs anywhere.
TEST(LogReader, SplitsEveryLineAsTheLineReaderDoes)
{
    // clang-format off
    const char* words[] = {"RCRB", "S", "VSTAR2", "#x", "201708252030", "2017082521304", "20170825",
                           "201708253459", "63", "<125", "64:", "8.3V", "1.2.3", "12,5", "Tny",
                           "\x01Obs", "a\vb", "moon", ""};
    const char* gaps[] = {" ", "\t", "  ", " \t "};
    // clang-format on
    std::uint32_t state = 5;
    auto next = [&state](std::uint32_t below) {
        // Unsigned arithmetic wraps at 32 bits, which the generator needs. The low eight bits are
        // dropped because in such a generator they repeat after few steps. The result is 0 to
        // below - 1, and below must not be zero.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    std::string log;
    // The echo to expect is written to a file through the same echo_observation as the reader's,
    // so the two texts can differ only by the lines that were judged differently.
    std::string expected_echo_path = scratch_path("expected").string();
    std::FILE* expected_echo = std::fopen(expected_echo_path.c_str(), "w+b");
    ASSERT_NE(expected_echo, nullptr);
    OutputStream expected;
    static char expected_buffer[1 << 12];
    output_start(expected, expected_echo, expected_buffer, sizeof expected_buffer);
    long long expected_problems = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string line;
        if (next(4) == 0)
            line = gaps[next(4)];
        // One to six words: lines with too few words for an observation occur as well as lines
        // with a remark. The two group arrays below have six entries to match.
        int count = 1 + static_cast<int>(next(6));
        for (int w = 0; w < count; ++w) {
            if (w > 0)
                line += gaps[next(4)];
            // Mostly a name, a stamp, a value and an observer in their places.
            const std::uint32_t group_start[] = {0, 4, 8, 14, 14, 14};
            // Start and size mark out the parts of the word list for names, stamps, values and the
            // rest. For the second word, next(4) = 2 gives 4 + 2 = 6, the stamp 20170825.
            const std::uint32_t group_size[] = {4, 4, 6, 5, 5, 5};
            // Two times in three the word comes from the group for its place; otherwise it is any
            // of the list, so a value can stand where a stamp belongs.
            std::size_t pick = next(3) != 0 ? group_start[w] + next(group_size[w])
                                            : next(std::size(words));
            line += words[pick % std::size(words)];
        }
        // Copied before the CRs go in, because read_log_line is to judge the line as it looks once
        // the reader has dropped them.
        std::string clean = line;
        // None, one or two CRs. The + 1 lets a CR land behind the last byte too, right in front of
        // the line break.
        for (int cr = static_cast<int>(next(3)); cr > 0; --cr)
            line.insert(next(static_cast<std::uint32_t>(line.size()) + 1), 1, '\r');
        LogLine judged;
        read_log_line(clean.data(), clean.size(), judged);
        // A skipped line, empty or a comment, falls through all three branches: it adds nothing to
        // the echo and nothing to the problems.
        if (judged.kind == LineKind::not_observation)
            ++expected_problems;
        else if (judged.kind == LineKind::observation && judged.fainter)
            echo_observation(expected, judged.observation, true);
        else if (judged.kind == LineKind::observation)
            echo_observation(expected, judged.observation);
        // The log gets the line with its CRs, not the clean copy that was judged above.
        log += line;
        log += next(2) == 0 ? "\n" : "\r\n";
    }
    // The order matters: flush the buffered echo into the file, go back to its start, then read.
    // Without the flush the end of the expected text could be missing.
    output_flush(expected);
    std::rewind(expected_echo);
    std::string expected_text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, expected_echo)) > 0;)
        expected_text.append(buffer, got);
    std::fclose(expected_echo);
    std::filesystem::remove(expected_echo_path);

    Reading r = read_bytes(log);
    // Guards the test's own input: if the random lines were nearly all good or nearly all bad, the
    // comparisons below would pass without proving much.
    EXPECT_GT(r.result.count, 100);
    EXPECT_GT(expected_problems, 100);
    EXPECT_EQ(r.echo, expected_text);
    EXPECT_EQ(problems.count, expected_problems);
}

TEST(LogReader, KeepsOnlyTheSelectedRecords)
{
    const std::string log = "RCRB 201708252030 63 Tny\n"
                            "rcrb 201708252031 64 kmr\n"
                            "RCRB2 201708252032 65 Tny\n"
                            "RC\rRB 201708252033 66 TNY\n"
                            "  RcRb 201708252034 67\n"
                            "CHCYG 201708252035 <125 Tny clouds\n"
                            "RCRB 2017 68 Tny\n"
                            "CHCYG 2017 118 Tny\n"
                            "RCR 201708252036 69 Tny\n"
                            "Rcrb\n";
    // clang-format off
    struct { const char* star; const char* observer; int count; const char* echo;
             int problems; } cases[] = {
        {"RCRB", nullptr, 4, "  20.50   6.300 \n  20.52   6.400 \n  20.55   6.600 \n"
                             "  20.57   6.700 \n", 2},
        {"rCrB", "tny", 2, "  20.50   6.300 \n  20.55   6.600 \n", 1},
        {nullptr, "Tny", 5, "  20.50   6.300 \n  20.53   6.500 \n  20.55   6.600 \n"
                            "  20.58 <12.500 \n  20.60   6.900 \n", 2},
        {"CHCYG", nullptr, 1, "  20.58 <12.500 \n", 1},
        {"VSTAR", nullptr, 0, "", 0},
        {"RCRB", "Ohs", 0, "", 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Starts from the selection that keeps everything and narrows it only where the case gives
        // a name; a null name leaves that side open.
        RecordSelection selection = every_record;
        if (c.star != nullptr)
            selection.star = c.star, selection.star_length = std::strlen(c.star);
        if (c.observer != nullptr)
            selection.observer = c.observer, selection.observer_length = std::strlen(c.observer);
        Reading r = read_bytes(log, true, selection);
        // The label puts "-" for a null name, since a std::string must not be built from a null
        // pointer.
        std::string name = std::string(c.star ? c.star : "-") + "/" +
                           (c.observer ? c.observer : "-");
        EXPECT_EQ(r.result.count, c.count) << name;
        EXPECT_EQ(r.echo, c.echo) << name;
        EXPECT_EQ(problems.count, c.problems) << name;
    }
}

TEST(LogReader, ALineTheSelectionWouldPickButForItsFullWidthBlanksIsNamed)
{
    const std::string log = "SSCYG\xe3\x80\x80"
                            "201708252010\xe3\x80\x80"
                            "38\xe3\x80\x80Tny\n"
                            "RCRB\xe3\x80\x80"
                            "201708252010\xe3\x80\x80"
                            "61\xe3\x80\x80kmr\n"
                            "SSCYG 201708252020 39 Tny\n"
                            "sscyg\x81\x40"
                            "201708252030\x81\x40"
                            "40\x81\x40kmr\r\n"
                            "#\xe3\x80\x80SSCYG 201708252040 41 Tny\n"
                            "SSCYG\xe3\x81\x81@ 201708252050 42 Tny\n";
    // clang-format off
    struct { const char* star; const char* observer; int count; std::vector<long long> lines; }
        cases[] = {
        {"SSCYG", nullptr, 1, {1, 4}},
        {nullptr, "Tny", 2, {1}},  // line 6, of the star SSCYGぁ@, is an observation
        {"SSCYG", "kmr", 0, {4}},
        {"RCRB", nullptr, 0, {2}},
        {"VSTAR", nullptr, 0, {}},
    };
    // clang-format on
    for (const auto& c : cases) {
        RecordSelection selection = every_record;
        if (c.star != nullptr)
            selection.star = c.star, selection.star_length = std::strlen(c.star);
        if (c.observer != nullptr)
            selection.observer = c.observer, selection.observer_length = std::strlen(c.observer);
        Reading r = read_bytes(log, true, selection);
        std::string name = std::string(c.star ? c.star : "-") + "/" +
                           (c.observer ? c.observer : "-");
        EXPECT_EQ(r.result.count, c.count) << name;
        // Asserted, because the loop below reads one named entry for each line number expected.
        ASSERT_EQ(problems.count, static_cast<long long>(c.lines.size())) << name;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            const NamedProblem& named = problems.named[i];
            EXPECT_EQ(named.line, c.lines[i]) << name;
            EXPECT_EQ(std::string(named.reason, named.reason_length),
                      "the line is split by full-width blanks")
                << name;
        }
    }
}

TEST(LogReader, TheRecordLimitCountsTheSelectedRecordsOnly)
{
    std::string log;
    // Both stars fill the log in turn, so it holds twice the limit in all but exactly the limit
    // for RCRB alone.
    for (int i = 0; i < observation_max_records; ++i)
        log += "RCRB 201708252130 63 Tny\nCHCYG 201708252130 118 Tny\n";
    RecordSelection rcrb{"RCRB", 4, nullptr, 0, 0, 0};
    // The added line belongs to the other star. It comes when the table is already full and must
    // still not turn the status into too_many_records.
    Reading selected = read_bytes(log + "CHCYG 201708252130 118 Tny\n", true, rcrb);
    EXPECT_EQ(selected.result.status, ReadStatus::complete);
    EXPECT_EQ(selected.result.count, observation_max_records);
    // One more selected line is one too many. The records up to the limit stay, which the count
    // and the unchanged echo show.
    Reading over = read_bytes(log + "RCRB 201708252130 63 Tny\n", true, rcrb);
    EXPECT_EQ(over.result.status, ReadStatus::too_many_records);
    EXPECT_EQ(over.result.count, observation_max_records);
    EXPECT_EQ(over.echo, selected.echo);
    // Without a selection the same log passes the limit about halfway through.
    Reading every = read_bytes(log);
    EXPECT_EQ(every.result.status, ReadStatus::too_many_records);
    // The same limit in the four-word reading, with a selection.
    Reading classic = read_bytes(log + "CHCYG 201708252130 118 Tny\n", false, rcrb);
    EXPECT_EQ(classic.result.status, ReadStatus::complete);
    EXPECT_EQ(classic.echo, selected.echo);
    Reading classic_over = read_bytes(log + "RCRB 201708252130 63 Tny\n", false, rcrb);
    EXPECT_EQ(classic_over.result.status, ReadStatus::too_many_records);
}

TEST(LogReader, EmptyLogsGiveNoRecords)
{
    // The last of these would be a good observation but for the Ctrl-Z in front, which ends the
    // input before the first word.
    for (const char* bytes :
         {"", "\n\n", "\xef\xbb\xbf", "# nothing\n", "\x1aS 201708252130 12 A"}) {
        Reading r = read_bytes(bytes);
        EXPECT_EQ(r.result.count, 0) << bytes;
        EXPECT_EQ(r.result.status, ReadStatus::complete) << bytes;
        EXPECT_EQ(r.echo, "") << bytes;
        EXPECT_EQ(problems.count, 0);
    }
}

// A plain log: four words a line, a plain value, a real stamp.  Both
// readings must give the same table and echo.
TEST(LogReader, APlainLogReadsAsTheDataFileReadingReadsIt)
{
    // Its own seed and sequence, fixed like the other test's, so the twenty logs are repeatable.
    std::uint32_t state = 77;
    auto next = [&state](std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    const char* names[] = {"RCRB", "CHCYG", "S", "VSTAR"};
    const char* breaks[] = {"\n", "\r\n"};
    const char* gaps[] = {" ", "\t", "  "};
    for (int round = 0; round < 20; ++round) {
        std::string log;
        // Between 1 and 3000 lines, which makes both very short logs and ones of many kilobytes.
        int lines = 1 + static_cast<int>(next(3000));
        for (int i = 0; i < lines; ++i) {
            // Twelve digits and the terminating NUL need 13 bytes. Days stop at 28, which every
            // month has, and hours run to 33, so each stamp is one that both readings accept.
            char stamp[16];
            std::snprintf(stamp, sizeof stamp, "2017%02u%02u%02u%02u", 1 + next(12), 1 + next(28),
                          next(34), next(60));
            // Mostly a number without a point, as 125 for 12.5; about one in three is replaced by
            // one with a point, such as 7.25.
            std::string value = std::to_string(next(200));
            if (next(3) == 0)
                value = std::to_string(next(20)) + "." + std::to_string(next(1000));
            const char* gap = gaps[next(3)];
            log += std::string(names[next(4)]) + gap + stamp + gap + value + gap + "Obs" +
                   breaks[next(2)];
        }
        // The four-word reading goes first and its table is copied out at once, because the log
        // reading below writes into the same table.
        Reading classic = read_bytes(log, false);
        // One entry past the last record is compared too, so the two readings must also agree on
        // what they leave right behind the data.
        std::size_t entries = static_cast<std::size_t>(classic.result.count) + 1;
        // The three columns are laid end to end in one vector, night keys, then hours, then
        // values, so that a single comparison covers them all.
        std::vector<float> classic_entries(table.night_key, table.night_key + entries);
        classic_entries.insert(classic_entries.end(), table.hour, table.hour + entries);
        classic_entries.insert(classic_entries.end(), table.value, table.value + entries);
        Reading reading = read_bytes(log, true);
        // Ends the test if the counts differ, since the comparison below is laid out for the
        // number of records in the first reading.
        ASSERT_EQ(reading.result.count, classic.result.count) << round;
        EXPECT_EQ(reading.echo, classic.echo) << round;
        std::vector<float> log_entries(table.night_key, table.night_key + entries);
        log_entries.insert(log_entries.end(), table.hour, table.hour + entries);
        log_entries.insert(log_entries.end(), table.value, table.value + entries);
        // Compared bit for bit: equal floats are equal bytes here (no NaN, no -0).
        EXPECT_EQ(std::memcmp(log_entries.data(), classic_entries.data(),
                              log_entries.size() * sizeof(float)),
                  0)
            << round;
        EXPECT_EQ(problems.count, 0);
        EXPECT_EQ(table.fainter_count, 0);
    }
}

// Some pairs differ only in the bit 0x20 that also separates A from a: '@' and '`', '[' and '{',
// and the bytes 89 and A9. Ignoring that bit in every byte would make them equal, so it may be
// ignored for ASCII letters only. A word that is just the beginning of the other is no match
// either.
TEST(RecordSelection, ComparesLettersWithoutCaseAndOtherBytesExactly)
{
    // clang-format off
    struct { const char* word; const char* name; bool same; } cases[] = {
        {"RCRB", "RCRB", true}, {"rcrb", "RCRB", true}, {"RcRb", "rCrB", true},
        {"RCRB", "RCR", false}, {"RCR", "RCRB", false}, {"RCRB2", "rcrb2", true},
        {"V@", "v`", false}, {"V[", "v{", false}, {"V1", "v!", false},
        {"\xc3\x89", "\xc3\xa9", false}, {"T-CrB", "t-crb", true}, {"", "", true},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(word_is(c.word, std::strlen(c.word), c.name, std::strlen(c.name)), c.same)
            << c.word << " " << c.name;
}

TEST(RecordSelection, TheFourWordReadingSelectsByNameAndRemark)
{
    // The fourth record is spread over four lines, which this reading takes like any other. The
    // two long names sit on either side of a length limit: the one of 31 letters can be selected
    // by name, while the one of 32 is found only through its observer.
    const std::string data = "RCRB 201708252030 63 Tny\n"
                             "rcrb 201708252100 64 kmr\n"
                             "CHCYG 201708252035 125 tny\n"
                             "RCRB\n201708252130\n65\nTNY\n" +
                             std::string(31, 'N') + " 201708252140 66 Tny\n" +
                             std::string(32, 'N') + " 201708252150 67 Tny\n";
    // clang-format off
    struct { const char* star; const char* observer; const char* echo; } cases[] = {
        {"RCRB", nullptr, "  20.50   6.300 \n  21.00   6.400 \n  21.50   6.500 \n"},
        {nullptr, "TNY", "  20.50   6.300 \n  20.58  12.500 \n  21.50   6.500 \n"
                         "  21.67   6.600 \n  21.83   6.700 \n"},
        {"rcrb", "Kmr", "  21.00   6.400 \n"},
        {"NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN", nullptr, "  21.67   6.600 \n"},
        {"NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN", nullptr, ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        // As in the log tests, a null name leaves that side of the selection open, so a record is
        // kept if it matches whatever names are given.
        RecordSelection selection = every_record;
        if (c.star != nullptr)
            selection.star = c.star, selection.star_length = std::strlen(c.star);
        if (c.observer != nullptr)
            selection.observer = c.observer, selection.observer_length = std::strlen(c.observer);
        Reading r = read_bytes(data, false, selection);
        // The echo alone tells which records were kept, as each has a time of its own.
        EXPECT_EQ(r.echo, c.echo) << (c.star ? c.star : "-");
    }
}

// Plain values and a band letter count nothing, while <125 and 64: count one each, which gives 2
// in the second case. The last case shows that a '<' or ':' somewhere in the word isn't enough:
// all three of its values hold one, and only one value is counted.
TEST(RecordSelection, TheFourWordReadingCountsTheValuesThatHoldMarks)
{
    // clang-format off
    struct { const char* data; int marked; } cases[] = {
        {"S 201708252030 63 A\nS 201708252030 8.3 A\nS 201708252030 125V A\n", 0},
        {"S 201708252030 <125 A\nS 201708252030 64: A\nS 201708252030 63 A\n", 2},
        {"S 201708252030 +1 A S 201708252030 -1 A S 201708252030 1.2.3 A", 2},
        {"S 201708252030 V< A S 201708252030 12\xa0< A S 201708252030 : A", 1},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(read_bytes(c.data, false).result.marked_values, c.marked) << c.data;
}

}  // namespace
