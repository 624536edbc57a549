#include <gtest/gtest.h>

#include <string>

#include "driver/shown_name.h"

namespace {

struct EscapeCase {
    std::string name;
    ShownText kind;
    const char* shown;
};

std::string escaped(const std::string& name, ShownText kind)
{
    static char shown[shown_name_size];
    return escape_name(name.data(), name.size(), kind, shown);
}

TEST(ShownName, EscapesEveryByteThatIsNoTextWhereItIsShown)
{
    constexpr ShownText bytes = ShownText::bytes;
    constexpr ShownText utf8 = ShownText::utf8;
    constexpr ShownText sjis = ShownText::shift_jis;
    // clang-format off
    const EscapeCase cases[] = {
        {"night.txt", utf8, "night.txt"},
        // Control bytes, escaped everywhere, in octal.
        {"a\x1b[2Jb", bytes, "a\\033[2Jb"},
        {"\t\n\x7f", utf8, "\\011\\012\\177"},
        {"\x1f", sjis, "\\037"},
        // UTF-8: whole characters of every length stay.
        {"\xc3\xa9\xe6\x98\x9f\xf0\x9f\x8c\x9f", utf8, "\xc3\xa9\xe6\x98\x9f\xf0\x9f\x8c\x9f"},
        {"\xf4\x8f\xbf\xbf", utf8, "\xf4\x8f\xbf\xbf"},  // U+10FFFF, the last
        // The first character of each length.
        {"\xc2\x80\xe0\xa0\x80\xf0\x90\x80\x80", utf8, "\xc2\x80\xe0\xa0\x80\xf0\x90\x80\x80"},
        // Overlong forms, surrogates, beyond U+10FFFF, stray and cut bytes.
        {"\xc0\xaf", utf8, "\\xc0\\xaf"},
        {"\xc1\xbf", utf8, "\\xc1\\xbf"},
        {"\xe0\x90\x80", utf8, "\\xe0\\x90\\x80"},
        {"\xf0\x8f\xbf\xbf", utf8, "\\xf0\\x8f\\xbf\\xbf"},
        {"\xed\xa0\x80", utf8, "\\xed\\xa0\\x80"},
        {"\xed\x9f\xbf", utf8, "\xed\x9f\xbf"},  // U+D7FF, just below them
        {"\xf4\x90\x80\x80", utf8, "\\xf4\\x90\\x80\\x80"},
        {"\xf5\x80\x80\x80", utf8, "\\xf5\\x80\\x80\\x80"},
        {"\xff", utf8, "\\xff"},
        {"\x8a", utf8, "\\x8a"},
        {"a\xe6\x98", utf8, "a\\xe6\\x98"},       // a lead byte at the end
        {"\xe6\x98z", utf8, "\\xe6\\x98z"},       // a character cut short
        // Shift_JIS: two-byte characters, half-width katakana.
        {"\x90\xaf\x82\xa0", sjis, "\x90\xaf\x82\xa0"},
        {"\xdf\xa1", sjis, "\xdf\xa1"},
        {"\x81\x40\x9f\xfc\xe0\x40\xfc\x7e", sjis, "\x81\x40\x9f\xfc\xe0\x40\xfc\x7e"},
        {"\x81\x7f", sjis, "\\x81\\177"},  // no trail byte, and a DEL after it
        {"\x81\x3f", sjis, "\\x81?"},
        {"\x81\xfd", sjis, "\\x81\\xfd"},
        {"\x80\xa0\xfd", sjis, "\\x80\\xa0\\xfd"},
        {"a\x82", sjis, "a\\x82"},         // a lead byte at the end
        {"\xc3\xa9", sjis, "\xc3\xa9"},    // two katakana
        // A pipe or a file gets every byte but the controls as it is.
        {"\xc0\xaf\x81\x7f\xff", bytes, "\xc0\xaf\x81\\177\xff"},
    };
    // clang-format on
    for (const EscapeCase& c : cases)
        EXPECT_EQ(escaped(c.name, c.kind), c.shown)
            << testing::PrintToString(c.name) << " as kind " << static_cast<int>(c.kind);
}

TEST(ShownName, KeepsANulInsideAndCutsALongNameAtAWholeCharacter)
{
    EXPECT_EQ(escaped(std::string("a\0b", 3), ShownText::utf8), "a\\000b");
    // Every byte escaped: 4096 of them fill the room, and no more fit.
    std::string controls(5000, '\x01');
    std::string shown = escaped(controls, ShownText::bytes);
    EXPECT_EQ(shown.size(), 4 * 4093 + 3);
    EXPECT_EQ(shown.substr(shown.size() - 7), "\\001...");
    // A name that fits is never cut.
    std::string plain(4000, 'x');
    EXPECT_EQ(escaped(plain, ShownText::utf8), plain);
    // Whole UTF-8 characters up to the cut.
    std::string stars;
    for (int i = 0; i < 6000; ++i)
        stars += "\xe6\x98\x9f";
    shown = escaped(stars, ShownText::utf8);
    EXPECT_EQ(shown.substr(shown.size() - 6), "\xe6\x98\x9f...");
    EXPECT_EQ((shown.size() - 3) % 3, 0u);
}

}  // namespace
