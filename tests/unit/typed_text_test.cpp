#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/typed_text.h"

namespace {

constexpr TypedEncoding utf8 = TypedEncoding::utf8;
constexpr TypedEncoding sjis = TypedEncoding::shift_jis;

// A typed line as the dialogue takes it for a name: trimmed, then unquoted.
std::string typed_name(const std::string& typed, TypedEncoding encoding, bool shell = true)
{
    static char text[64];
    std::memcpy(text, typed.data(), typed.size());
    text[typed.size()] = '\0';
    NameRules rules{shell, encoding, "/home/me"};
    std::size_t length = trim_typed_blanks(text, typed.size(), encoding);
    length = unquote_typed_name(text, length, sizeof text, rules);
    EXPECT_EQ(text[length], '\0');
    return std::string(text, length);
}

struct NameCase {
    const char* typed;
    TypedEncoding encoding;
    const char* name;
};

TEST(TypedText, NamesAreTakenAsTypedInTheirEncoding)
{
    // clang-format off
    const NameCase cases[] = {
        // 表.txt, ソース.txt, 能登\ 観測.txt: a 0x5C second byte is no backslash.
        {"\x95\x5C.txt", sjis, "\x95\x5C.txt"},
        {"\x83\x5C\x81\x5B\x83\x58.txt", sjis, "\x83\x5C\x81\x5B\x83\x58.txt"},
        {"\x94\x5C\x93\x6F\\ \x8A\xCF\x91\xAA.txt", sjis, "\x94\x5C\x93\x6F \x8A\xCF\x91\xAA.txt"},
        // A backslash before a two-byte character gives the whole character.
        {"\\\x95\x5C\\\x95\x5C", sjis, "\x95\x5C\x95\x5C"},
        // A lone 0x5C, after ASCII or a half-width katakana, is the backslash.
        {"a\\ b", sjis, "a b"},
        {"\xB1\\ b", sjis, "\xB1 b"},
        // A lead byte with no trail byte after it is a byte of its own.
        {"\x95\x7F\\ b", sjis, "\x95\x7F b"},
        // Quoted: taken without the quotes, a 0x5C second byte as it is.
        {"'\x95\x5C \x83\x5C.txt'", sjis, "\x95\x5C \x83\x5C.txt"},
        {"\"\x95\x5C \x83\x5C.txt\"", sjis, "\x95\x5C \x83\x5C.txt"},
        {"'it'\\''s \x95\x5C.txt'", sjis, "it's \x95\x5C.txt"},
        {"~/\x95\x5C.txt", sjis, "/home/me/\x95\x5C.txt"},
        // Full-width blanks around the name go, those inside stay.
        {"\x81\x40\x95\x5C\x81\x40.txt\x81\x40 ", sjis, "\x95\x5C\x81\x40.txt"},
        // 81 40 as a character's trail byte and an @ is no blank: 乙@ stays.
        {"\x89\x81\x40", sjis, "\x89\x81\x40"},
        // The same names in UTF-8.
        {"\xE8\xA1\xA8.txt", utf8, "\xE8\xA1\xA8.txt"},
        {"\xE3\x82\xBD\xE3\x83\xBC\xE3\x82\xB9.txt", utf8, "\xE3\x82\xBD\xE3\x83\xBC\xE3\x82\xB9.txt"},
        {"\xE8\x83\xBD\xE7\x99\xBB\\ \xE8\xA6\xB3\xE6\xB8\xAC.txt", utf8,
         "\xE8\x83\xBD\xE7\x99\xBB \xE8\xA6\xB3\xE6\xB8\xAC.txt"},
        {"'my night.txt' ", utf8, "my night.txt"},
        {"\"my night.txt\"", utf8, "my night.txt"},
        {"~/night.txt", utf8, "/home/me/night.txt"},
        {"~night.txt", utf8, "~night.txt"},
        {"\xE3\x80\x80\t\xE8\xA6\xB3\xE6\xB8\xAC/\xE3\x83\x9F\xE3\x83\xA9 2026.txt\xE3\x80\x80", utf8,
         "\xE8\xA6\xB3\xE6\xB8\xAC/\xE3\x83\x9F\xE3\x83\xA9 2026.txt"},
        {"\xE3\x80\x80 \xE3\x80\x80", utf8, ""},
        {"a\\", utf8, "a\\"},  // a last backslash escapes nothing
    };
    // clang-format on
    for (const NameCase& c : cases)
        EXPECT_EQ(typed_name(c.typed, c.encoding), c.name) << c.typed;
}

TEST(TypedText, WithoutTheShellsQuotingOnlyDoubleQuotesCount)
{
    EXPECT_EQ(typed_name("\"C:\\obs\\my night.txt\"", utf8, false), "C:\\obs\\my night.txt");
    EXPECT_EQ(typed_name("C:\\obs\\night.txt ", utf8, false), "C:\\obs\\night.txt");
    EXPECT_EQ(typed_name("'it.txt'", utf8, false), "'it.txt'");
    EXPECT_EQ(typed_name("~/night.txt", utf8, false), "~/night.txt");
}

TEST(TypedText, HomeIsExpandedOnlyWhenTheNameStillFits)
{
    char text[12] = "~/abcdefgh";  // /home/me/abcdefgh needs 18 bytes
    NameRules rules{true, utf8, "/home/me"};
    EXPECT_EQ(unquote_typed_name(text, 10, sizeof text, rules), 10u);
    EXPECT_STREQ(text, "~/abcdefgh");
}

struct AnswerCase {
    const char* typed;
    TypedEncoding encoding;
    YesOrNo said;
};

// A UT answer as the dialogue reads it: folded, trimmed, read.
YesOrNo said(const std::string& typed, TypedEncoding encoding)
{
    static char text[64];
    std::memcpy(text, typed.data(), typed.size());
    text[typed.size()] = '\0';
    std::size_t length = fold_full_width(text, typed.size(), encoding);
    length = trim_typed_blanks(text, length, encoding);
    return read_yes_or_no(text, length, encoding);
}

TEST(TypedText, TheUtAnswerInAsciiFullWidthAndJapanese)
{
    constexpr YesOrNo yes = YesOrNo::yes;
    constexpr YesOrNo no = YesOrNo::no;
    constexpr YesOrNo neither = YesOrNo::neither;
    // clang-format off
    const AnswerCase cases[] = {
        {"y", utf8, yes}, {"Yes", utf8, yes}, {"n", utf8, no}, {"N", sjis, no},
        {"x", utf8, neither}, {"", utf8, neither}, {"  ", utf8, neither},
        // ｙ, Ｙ, ｎ, Ｎ
        {"\xEF\xBD\x99", utf8, yes}, {"\xEF\xBC\xB9", utf8, yes},
        {"\xEF\xBD\x8E", utf8, no}, {"\xEF\xBC\xAE", utf8, no},
        {"\x82\x99", sjis, yes}, {"\x82\x78", sjis, yes},
        {"\x82\x8E", sjis, no}, {"\x82\x6D", sjis, no},
        // はい, いいえ, with blanks of both widths around them
        {"\xE3\x81\xAF\xE3\x81\x84", utf8, yes},
        {"\xE3\x80\x80\xE3\x81\x84\xE3\x81\x84\xE3\x81\x88 ", utf8, no},
        {"\x82\xCD\x82\xA2", sjis, yes},
        {"\x81\x40\x82\xA2\x82\xA2\x82\xA6\x81\x40", sjis, no},
        // は alone, い alone, いい, and はい in the other encoding
        {"\xE3\x81\xAF", utf8, neither}, {"\xE3\x81\x84", utf8, neither},
        {"\x82\xA2\x82\xA2", sjis, neither},
        {"\xE3\x81\xAF\xE3\x81\x84", sjis, neither}, {"\x82\xCD\x82\xA2", utf8, neither},
        // ｘ and ほい
        {"\xEF\xBD\x98", utf8, neither}, {"\x82\xD9\x82\xA2", sjis, neither},
    };
    // clang-format on
    for (const AnswerCase& c : cases)
        EXPECT_EQ(said(c.typed, c.encoding), c.said) << c.typed;
}

}  // namespace
