/*
 * Runs two tables of byte strings through the text encoding functions: one checks whether a text's
 * encoding can be told and which it is, the other how many leading bytes are whole characters in a
 * given encoding. The tests share only the two short encoding names, and a failed row does not
 * stop the rows after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/text_encoding.h"

namespace {

constexpr TextEncoding utf8 = TextEncoding::utf8;
constexpr TextEncoding sjis = TextEncoding::shift_jis;

struct TellCase {
    const char* what;
    // A hex escape takes in every hex digit after it, so a literal is split where one follows, as
    // in "\xb4" "1".
    std::string text;
    bool tells;
    TextEncoding encoding;  // when it tells
};

// The order matters where both encodings fit: e8 a6 b3 e6 b8 ac also reads as Shift_JIS e8a6, b3,
// e6b8, ac, yet UTF-8 is expected.
TEST(TextEncoding, TellsUtf8FirstThenShiftJisAndNothingForAsciiOrNeither)
{
    // clang-format off
    const TellCase cases[] = {
        {"ASCII alone", "RCRB 2017082520x0 6.0 Kmr", false, utf8},
        {"nothing", "", false, utf8},
        {"UTF-8 Japanese", "RCRB 2026\xe5\xb9\xb4" "1\xe6\x9c\x88 6.0", true, utf8},
        {"UTF-8 that is also Shift_JIS", "\xe8\xa6\xb3\xe6\xb8\xac", true, utf8},  // 観測
        {"a UTF-8 four-byte character", "\xf0\x9f\x8c\x9f", true, utf8},
        {"Shift_JIS Japanese", "RCRB 2026\x94N1\x8c\x8e 6.0", true, sjis},
        {"a trail byte 0x5C", "\x95\x5c.txt", true, sjis},  // 表
        {"half-width katakana", "\xd0\xd7", true, sjis},    // ﾐﾗ
        {"a UTF-8 character cut short", "2026\xe5\xb9\xb4\xe6", false, utf8},
        {"a Shift_JIS lead byte at the end", "\x8c\x8e\x82", false, utf8},
        {"0xFF", "2026\xff", false, utf8},
        {"0x80", "\x80", false, utf8},
        // Past the first eight bytes, and the last of eight.
        {"a high byte after 16 ASCII ones", "RCRB 20170825203 \xe8\xa6\xb3", true, utf8},
        {"a high byte eighth", "1234567\xa6", true, sjis},
        {"a surrogate in UTF-8 form, and no Shift_JIS", "\xed\xa0\x80", false, utf8},
    };
    // clang-format on
    for (const TellCase& c : cases) {
        // Starting from the other encoding makes a call that returns true without setting the
        // result fail.
        TextEncoding found = c.encoding == utf8 ? sjis : utf8;  // not the one expected
        bool tells = tells_text_encoding(c.text.data(), c.text.size(), found);
        EXPECT_EQ(tells, c.tells) << c.what;
        // Without a told encoding the row's value is only a filler, so the result goes unchecked.
        if (c.tells) {
            EXPECT_EQ(found, c.encoding) << c.what;
        }
    }
}

struct ValidCase {
    std::string text;
    TextEncoding encoding;
    // Counted in bytes, not characters: 94 4E, 31, 8C 8E is three characters but 5.
    std::size_t valid;
};

TEST(TextEncoding, TheValidStartEndsBeforeTheFirstByteThatIsNoCharacter)
{
    // clang-format off
    const ValidCase cases[] = {
        {"", utf8, 0},
        {"abc", sjis, 3},
        {"\xe5\xb9\xb4\xff\xe6\x9c\x88", utf8, 3},
        {"\xe5\xb9\xb4\xe6\x9c", utf8, 3},  // the next character cut short
        {"\xff\xe5\xb9\xb4", utf8, 0},
        {"\x94N\x82", sjis, 2},             // a lead byte at the end
        {"\x94N\x81\x7f", sjis, 2},         // no trail byte
        {"\x94N\xa0", sjis, 2},
        {"\x94N1\x8c\x8e", sjis, 5},
    };
    // clang-format on
    for (const ValidCase& c : cases)
        EXPECT_EQ(valid_text_length(c.text.data(), c.text.size(), c.encoding), c.valid) << c.text;
}

}  // namespace
