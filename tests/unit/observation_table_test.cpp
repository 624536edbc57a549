#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdint>
#include <iterator>
#include <string>

#include "common/output_stream.h"
#include "input/observation_table.h"
#include "input/byte_blocks.h"
#include "input/record_reader.h"
#include "reading.h"

namespace {

ObservationTable table;
LogProblems problems;

// A data file's bytes read through read_observations (or as a log), with
// the echo kept.
Reading read_bytes(const std::string& bytes, bool log = false)
{
    return read_into(table, bytes, log, every_record, problems);
}

TEST(ObservationReader, FillsTheTableAndEchoes)
{
    Reading r = read_bytes("STAR 201708252030 12.9 AB\n"
                           "STAR 201708252100 11.2 AB\n"
                           "STAR 201708260145 125 AB\n");
    ASSERT_EQ(r.result.status, ReadStatus::complete);
    ASSERT_EQ(r.result.count, 3);
    EXPECT_EQ(r.echo, "  20.50  12.900 \n  21.00  11.200 \n  25.75  12.500 \n");
    EXPECT_EQ(table.night_key[2], 825.0f);
    EXPECT_EQ(table.hour[2], 25.75f);
    EXPECT_EQ(table.value[2], 12.5f);
}

TEST(ObservationReader, ScalesValuesAboveTwenty)
{
    // clang-format off
    struct { const char* field; float value; } cases[] = {
        {"12.5", 12.5f}, {"125", 12.5f}, {"20", 20.0f}, {"20.5", 2.05f},
        {"250", 25.0f}, {"2000", 200.0f},
        {"12345", 1234.5f},  // scaled once only
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(decode_observation("201708252130", c.field).value, c.value) << c.field;
    EXPECT_EQ(read_bytes("S 201708252130 12345 X").echo, "  21.50 1234.500 \n");
}

TEST(ObservationReader, AppliesTheTextRulesOfTheDataFile)
{
    const std::string plain = "S 201708252030 12.9 A\nS 201708252100 11.2 A\n";
    // clang-format off
    struct { const char* name; std::string bytes; } same_records[] = {
        {"CR LF", "S 201708252030 12.9 A\r\nS 201708252100 11.2 A\r\n"},
        {"Ctrl-Z after the last record", plain + "\x1aS 201708252130 13 A\n"},
        {"no final line break", "S 201708252030 12.9 A\nS 201708252100 11.2 A"},
        {"tabs, VT and FF", "S\t201708252030\v12.9\fA S 201708252100 11.2 A"},
        {"one record per token", "S\n201708252030\n12.9\nA\nS\n201708252100\n11.2\nA\n"},
        {"lone CR joins", "S 2017082520\r30 1\r2.9 A\nS 201708252100 11.2 A\n"},
    };
    // clang-format on
    std::string expected = read_bytes(plain).echo;
    ASSERT_EQ(expected, "  20.50  12.900 \n  21.00  11.200 \n");
    for (const auto& c : same_records) {
        Reading r = read_bytes(c.bytes);
        EXPECT_EQ(r.result.count, 2) << c.name;
        EXPECT_EQ(r.echo, expected) << c.name;
    }
    // Ctrl-Z inside a token ends the input there; the bytes before it count.
    // clang-format off
    EXPECT_EQ(read_bytes("S 201708252130 12\x1a" "9 A\n").echo, "  21.50  12.000 \n");
    // High bytes are no white space: they belong to the token.
    EXPECT_EQ(read_bytes("S 201708252130 12\xa0" "9 A\n").echo, "  21.50  12.000 \n");
    // clang-format on
}

TEST(ObservationReader, EmptyInputGivesNoRecords)
{
    for (const char* bytes : {"", " \n\t\r\n", "\x1aS 201708252130 12 A"}) {
        Reading r = read_bytes(bytes);
        EXPECT_EQ(r.result.count, 0);
        EXPECT_EQ(r.echo, "");
    }
}

TEST(ObservationReader, ShortRecordsAndTokensReuseTheFieldBuffers)
{
    // The last record has only name and stamp: its value is the previous one.
    Reading partial = read_bytes("S 201708252030 12.9 A\nS 201708252100");
    EXPECT_EQ(partial.result.count, 2);
    EXPECT_EQ(partial.echo, "  20.50  12.900 \n  21.00  12.900 \n");

    // A ten-byte stamp overwrites bytes 0-10 (its NUL at 10); byte 11 still
    // holds the previous stamp's '0', so the minutes are 10 * -48 + 0.
    Reading short_stamp = read_bytes("S 201708252130 12 A S 2017082621 12 A");
    EXPECT_EQ(short_stamp.echo, "  21.50  12.000 \n  37.00  12.000 \n");
    EXPECT_EQ(table.night_key[1], 825.0f);

    // A shorter value leaves the tail of the longer one after its NUL,
    // where the parser does not look.
    EXPECT_EQ(read_bytes("S 201708252130 12.75 A S 201708252130 9 A").echo,
              "  21.50  12.750 \n  21.50   9.000 \n");
}

TEST(ObservationReader, KeepsThirtyOneBytesOfALongToken)
{
    // The first 31 bytes are kept and the rest of the token skipped, so the
    // record still has four tokens.
    std::string long_name(500, 'N');
    std::string long_value = "12.5" + std::string(100, '7');
    // clang-format off
    Reading r = read_bytes(long_name + " 201708252130 " + long_value + " A\n"
                           "S 201708252100 11 " + std::string(40, 'R') + "\n");
    // clang-format on
    EXPECT_EQ(r.result.count, 2);
    EXPECT_EQ(r.echo, "  21.50  12.578 \n  21.00  11.000 \n");
}

TEST(ObservationReader, ReadsRecordsAcrossTheEndOfABlock)
{
    // Blanks move the two records across a block's end at every offset,
    // CR LF between them.
    const std::string records = "S 201708252030 12.9 A\r\nS 201708252100 11.2 AB\r\n";
    for (std::size_t shift = 0; shift <= records.size() + 1; ++shift) {
        Reading r = read_bytes(std::string(data_block_size - shift, ' ') + records);
        EXPECT_EQ(r.result.count, 2) << shift;
        EXPECT_EQ(r.echo, "  20.50  12.900 \n  21.00  11.200 \n") << shift;
    }
}

TEST(ObservationReader, ACtrlZAtABlocksEndEndsTheInputThere)
{
    // The Ctrl-Z falls just before, at and just after the first block's end,
    // also right after the last token's bytes, in both readings.
    const std::string record = "S 201708252030 12.9 A";
    for (std::size_t shift = 0; shift <= 2; ++shift)
        for (bool log : {false, true}) {
            std::string bytes = std::string(data_block_size - record.size() - 1 + shift, ' ') +
                                "\n" + record + "\x1aS 201708252100 11.2 A\n";
            Reading r = read_bytes(bytes, log);
            EXPECT_EQ(r.result.count, 1) << shift << log;
            EXPECT_EQ(r.echo, "  20.50  12.900 \n") << shift << log;
        }
}

TEST(ObservationReader, StopsAtTheTableCapacity)
{
    std::string records;
    for (int i = 0; i < observation_max_records; ++i)
        records += "S 201708252130 12 A\n";
    Reading full = read_bytes(records);
    EXPECT_EQ(full.result.status, ReadStatus::complete);
    EXPECT_EQ(full.result.count, observation_max_records);

    // Any token of a 5000th record is one record too many; it is not echoed.
    Reading over = read_bytes(records + "S");
    EXPECT_EQ(over.result.status, ReadStatus::too_many_records);
    EXPECT_EQ(over.result.count, observation_max_records);
    EXPECT_EQ(over.echo, full.echo);
}

// The echo of a data file by the text rules taken one byte at a time: CR
// dropped, Ctrl-Z the end, blank, tab, LF, VT and FF between tokens, each
// token kept in the field buffer of its place in the record (31 bytes and
// a NUL, over what an earlier token left there), a short last record taken
// with what its missing fields hold.
std::string echo_by_the_rules(const std::string& bytes)
{
    char fields[4][32] = {};
    int token = 0;
    std::size_t length = 0;
    std::string echo;
    auto keep = [&] {
        Observation entry = decode_observation(fields[1], fields[2]);
        char text[2 * fixed_text_size];
        echo.append("  ");
        echo.append(text, format_fixed(text, entry.hour, 5, 2));
        echo.append(" ");
        echo.append(text, format_fixed(text, entry.value, 7, 3));
        echo.append(" \n");
    };
    auto end_token = [&] {
        fields[token][length] = '\0';
        length = 0;
        if (++token == 4) {
            keep();
            token = 0;
        }
    };
    bool in_token = false;
    for (char byte : bytes) {
        if (byte == '\x1a')
            break;
        if (byte == '\r')
            continue;
        if (byte == ' ' || (byte >= '\t' && byte <= '\f')) {
            if (in_token)
                end_token();
            in_token = false;
            continue;
        }
        in_token = true;
        if (length < 31)
            fields[token][length++] = byte;
    }
    if (in_token)
        end_token();
    if (token > 0)
        keep();
    return echo;
}

TEST(ObservationReader, EveryRecordIsReadAsTheTextRulesTakeIt)
{
    // Files of common and uncommon records alike, from a fixed sequence of
    // pseudo-random numbers, long enough to cross the end of the first block
    // at many places.
    using namespace std::string_literals;
    // clang-format off
    const std::string tokens[] = {
        "S", "VSTAR", "201708252130", "201708260215", "2017082", "201708252130555", "12.5",
        "125", "9.87", "11.00", "A", "V", "0123456789012345678901234567890123456789",
        "1234567890123456789012345678901", "12345678901234567890123456789012",
        "12\x01" "5", "1\0" "2"s, "\xa0\xff",
    };
    const std::string gaps[] = {" ", " ", " ", "\r\n", "\n", "\t", "  ", "\v", "\f", "\r",
                                " \r\n ", "\r\r\n"};
    // clang-format on
    std::uint32_t state = 2024;
    auto next = [&state](std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    for (int round = 0; round < 40; ++round) {
        std::string bytes;
        while (bytes.size() < 20000 + next(20000)) {
            bytes += tokens[next(std::size(tokens))];
            bytes += gaps[next(std::size(gaps))];
        }
        if (round % 4 == 3)
            bytes[next(static_cast<std::uint32_t>(bytes.size()))] = '\x1a';
        Reading r = read_bytes(bytes);
        ASSERT_EQ(r.echo, echo_by_the_rules(bytes)) << "round " << round;
    }
}

}  // namespace
