// The line editor's line, keys and view, without a terminal: whole
// characters in UTF-8 and Shift_JIS (a trail byte 0x5C is never a
// backslash), the keys' bytes, the columns of full-width characters and
// the line scrolled sideways in a narrow window.
#include "common/line_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <locale.h>
#include <string>

namespace {

constexpr LineEncoding utf8 = LineEncoding::utf8;
constexpr LineEncoding sjis = LineEncoding::shift_jis;

// Widths are the locale's: the test thread takes one for a test's length.
class InLocale {
public:
    explicit InLocale(const char* name)
        : locale_(newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0)))
    {
        if (locale_ != static_cast<locale_t>(0))
            before_ = uselocale(locale_);
    }
    ~InLocale()
    {
        if (locale_ != static_cast<locale_t>(0)) {
            uselocale(before_);
            freelocale(locale_);
        }
    }
    bool ready() const
    {
        return locale_ != static_cast<locale_t>(0);
    }

private:
    locale_t locale_;
    locale_t before_ = LC_GLOBAL_LOCALE;
};

TEST(LineEditor, CharacterSizes)
{
    struct Case {
        const char* bytes;
        LineEncoding encoding;
        std::size_t size;
    } cases[] = {
        {"a", utf8, 1},
        {"\xE8\xA6\xB3", utf8, 3},              // 観
        {"\xF0\x9F\x8C\x99", utf8, 4},          // a crescent moon
        {"\xE8\xA6", utf8, 1},                  // cut short
        {"\x80x", utf8, 1},                     // no character's start
        {"\xE8\x41\xB3", utf8, 1},              // a lead byte without its continuation
        {"\x95\x5C.txt", sjis, 2},              // 表: its trail byte is 0x5C
        {"\x83\x5C\x81\x5B\x83\x58", sjis, 2},  // ソ of ソース
        {"\x5C", sjis, 1},                      // a backslash of its own
        {"\xB1", sjis, 1},                      // half-width ｱ
        {"\x81\x20", sjis, 1},                  // a lead byte before no trail byte
        {"\x81\x40", sjis, 2},                  // the full-width blank
    };
    for (const Case& c : cases)
        EXPECT_EQ(character_size(c.bytes, std::strlen(c.bytes), c.encoding), c.size) << c.bytes;
}

TEST(LineEditor, PreviousCharacterWalksShiftJisFromTheStart)
{
    // 表 \ ソ: 95 5C 5C 83 5C.  Each 5C after a lead byte is its trail.
    const char line[] = "\x95\x5C\x5C\x83\x5C";
    EXPECT_EQ(previous_character(line, 5, sjis), 3u);
    EXPECT_EQ(previous_character(line, 3, sjis), 2u);
    EXPECT_EQ(previous_character(line, 2, sjis), 0u);
    const char utf8_line[] = "a\xE8\xA6\xB3z";
    EXPECT_EQ(previous_character(utf8_line, 4, utf8), 1u);
    EXPECT_EQ(previous_character(utf8_line, 5, utf8), 4u);
}

TEST(LineEditor, Keys)
{
    struct Case {
        const char* bytes;
        KeyKind kind;
        std::size_t size;
    } cases[] = {
        {"\033[D", KeyKind::left, 3},
        {"\033OD", KeyKind::left, 3},
        {"\033[C", KeyKind::right, 3},
        {"\033[A", KeyKind::previous, 3},
        {"\033OB", KeyKind::next, 3},
        {"\033[H", KeyKind::home, 3},
        {"\033[1~", KeyKind::home, 4},
        {"\033[7~", KeyKind::home, 4},
        {"\033OF", KeyKind::end, 3},
        {"\033[4~", KeyKind::end, 4},
        {"\033[8~", KeyKind::end, 4},
        {"\033[3~", KeyKind::delete_forward, 4},
        {"\033[1;5D", KeyKind::ignored, 6},
        {"\033[", KeyKind::incomplete, 0},
        {"\033[3", KeyKind::incomplete, 0},
        {"\033", KeyKind::incomplete, 0},
        {"\x7F", KeyKind::backspace, 1},
        {"\x08", KeyKind::backspace, 1},
        {"\r", KeyKind::enter, 1},
        {"\n", KeyKind::enter, 1},
        {"\x04", KeyKind::end_of_answers, 1},
        {"\x15", KeyKind::clear, 1},
        {"\x16", KeyKind::quote, 1},
        {"\t", KeyKind::insert, 1},
        {"\x01", KeyKind::ignored, 1},
        {"\\", KeyKind::insert, 1},
        {"\xE8\xA6\xB3", KeyKind::insert, 3},
        {"\xE8\xA6", KeyKind::incomplete, 0},
        {"~", KeyKind::insert, 1},
    };
    for (const Case& c : cases) {
        for (LineEncoding encoding : {utf8, sjis}) {
            if (encoding == sjis && static_cast<unsigned char>(c.bytes[0]) >= 0x80)
                continue;  // the UTF-8 characters
            Key key = decode_key(c.bytes, std::strlen(c.bytes), encoding);
            EXPECT_EQ(key.kind, c.kind) << c.bytes;
            EXPECT_EQ(key.size, key.kind == KeyKind::incomplete ? 0 : c.size) << c.bytes;
        }
    }
    // At a Shift_JIS terminal, a lead byte waits for its trail byte, and a
    // trail byte 0x5C is taken with it.
    EXPECT_EQ(decode_key("\x95", 1, sjis).kind, KeyKind::incomplete);
    Key table = decode_key("\x95\x5C", 2, sjis);
    EXPECT_EQ(table.kind, KeyKind::insert);
    EXPECT_EQ(table.size, 2u);
}

// The line that `typed` gives, key by key, from an empty line.
std::string edited(const std::string& typed, LineEncoding encoding, EditResult& last)
{
    static EditedLine line;
    line.length = 0;
    line.cursor = 0;
    line.encoding = encoding;
    last = EditResult::edited;
    for (std::size_t at = 0; at < typed.size();) {
        Key key = decode_key(typed.data() + at, typed.size() - at, encoding);
        if (key.kind == KeyKind::incomplete)
            break;
        last = apply_key(line, key, typed.data() + at);
        at += key.size;
    }
    return std::string(line.bytes, line.length) + "|" +
           std::string(line.bytes, line.cursor);  // the line, and what is before the cursor
}

TEST(LineEditor, EditsTakeWholeCharacters)
{
    const std::string home = "\033[H", end = "\033[F", left = "\033[D", right = "\033[C",
                      del = "\033[3~", bs = "\x7F";
    struct Case {
        std::string typed;
        LineEncoding encoding;
        std::string line;  // then "|" and the bytes before the cursor
    } cases[] = {
        // Home, 観, Right and Delete in the middle of a Japanese name.
        {"測/ミラ 2026.txtX" + home + "観" + right + del, utf8, "観測ミラ 2026.txtX|観測"},
        {"夜夜.txtx" + bs + home + del + end, utf8, "夜.txt|夜.txt"},
        {"観測" + left + bs, utf8, "測|"},
        {"観" + left + left + bs + del + del, utf8, "|"},
        {"nigh.txt" + left + left + left + left + "t", utf8, "night.txt|night"},
        {"junk\x15ok", utf8, "ok|ok"},
        // Shift_JIS: 表 and ソ end in 0x5C, which Backspace, Left and Delete
        // take with their lead byte.
        {"\x95\x5C" + bs, sjis, "|"},
        {"\x83\x5C\x81\x5B\x83\x58" + left + left + bs, sjis, "\x81\x5B\x83\x58|"},
        {"\x94\x5C\x93\x6F\\ \x8A\xCF" + home + del + right + del, sjis,
         "\x93\x6F \x8A\xCF|\x93\x6F"},  // 能登\ 観 less 能 and the backslash
        {"abc" + home + del + end + "Z", sjis, "bcZ|bcZ"},
        {"\x95\x5C.txt" + home + right + "x", sjis, "\x95\x5Cx.txt|\x95\x5Cx"},
    };
    for (const Case& c : cases) {
        EditResult last;
        EXPECT_EQ(edited(c.typed, c.encoding, last), c.line) << c.typed;
    }
}

TEST(LineEditor, EnterAcceptsAndCtrlDEndsOnlyAnEmptyLine)
{
    EditResult last;
    edited("night.txt\r", utf8, last);
    EXPECT_EQ(last, EditResult::accepted);
    edited("\x04", utf8, last);
    EXPECT_EQ(last, EditResult::ended);
    EXPECT_EQ(edited("ab\x04", utf8, last), "ab|ab");
    EXPECT_EQ(last, EditResult::edited);
    edited("\033[A", utf8, last);
    EXPECT_EQ(last, EditResult::recall_previous);
    edited("\033[B", utf8, last);
    EXPECT_EQ(last, EditResult::recall_next);
}

TEST(LineEditor, AFullLineRefusesMore)
{
    EditedLine line;
    std::string most(edited_line_size - 1, 'a');
    ASSERT_TRUE(set_line(line, most.data(), most.size()));
    EXPECT_FALSE(insert_bytes(line, "b", 1));
    EXPECT_EQ(line.length, edited_line_size - 1);
    Key key = decode_key("b", 1, utf8);
    EXPECT_EQ(apply_key(line, key, "b"), EditResult::refused);
}

TEST(LineEditor, ColumnsAndWhatIsShown)
{
    struct Case {
        const char* locale;
        const char* bytes;
        int columns;
        const char* shown;
    } cases[] = {
        {"C.UTF-8", "a", 1, "a"},
        {"C.UTF-8", "\xE8\xA6\xB3", 2, "\xE8\xA6\xB3"},  // 観, full-width
        {"C.UTF-8", "\xEF\xBD\x8E", 2, "\xEF\xBD\x8E"},  // full-width ｎ
        {"C.UTF-8", "\xEF\xBD\xB1", 1, "\xEF\xBD\xB1"},  // half-width ｱ
        {"C.UTF-8", "\t", 1, " "},
        {"C.UTF-8", "\033", 2, "^["},
        {"C.UTF-8", "\x82", 1, "?"},
        {"ja_JP.SJIS", "\x95\x5C", 2, "\x95\x5C"},  // 表
        {"ja_JP.SJIS", "\x83\x5C", 2, "\x83\x5C"},  // ソ
        {"ja_JP.SJIS", "\xB1", 1, "\xB1"},          // half-width ｱ
        {"ja_JP.SJIS", "\\", 1, "\\"},
    };
    for (const Case& c : cases) {
        InLocale locale(c.locale);
        ASSERT_TRUE(locale.ready()) << "no locale " << c.locale << ": run tests/setup";
        std::size_t size = std::strlen(c.bytes);
        EXPECT_EQ(character_columns(c.bytes, size), c.columns) << c.bytes;
        char shown[8];
        EXPECT_EQ(std::string(shown, character_shown(c.bytes, size, shown)), c.shown) << c.bytes;
    }
}

TEST(LineEditor, ScrollsSidewaysToShowTheCursor)
{
    InLocale locale("C.UTF-8");
    ASSERT_TRUE(locale.ready());
    // "name = " and 観測/ミラ 2026.txt: 7 + 18 columns, 7 + 24 bytes.
    const std::string text = "name = 観測/ミラ 2026.txt";
    struct Case {
        std::size_t cursor;
        std::size_t earlier_first;
        int columns;
        std::string shown;
        int cursor_column;
    } cases[] = {
        {text.size(), 0, 80, text, 25},  // it fits: all of it
        {text.size(), 0, 26, text, 25},  // the cursor in the empty last column
        {text.size(), 0, 25, "ame = 観測/ミラ 2026.txt", 24},  // else the start goes
        {text.size(), 0, 20, " 観測/ミラ 2026.txt", 19},
        {text.size(), 0, 19, "観測/ミラ 2026.txt", 18},
        {text.size(), 0, 18, "測/ミラ 2026.txt", 16},  // 観 is never shown in half
        {0, 10, 20, "name = 観測/ミラ 20", 0},         // Home: from the start
        {7, 0, 10, "name = 観", 7},                    // a wide one under the cursor, whole
        {10, 0, 10, "me = 観測", 7},                   // one more: scrolled on
        {10, 7, 10, "観測/ミラ", 2},                   // kept where it was
        {10, 14, 10, "測/ミラ 2", 0},                  // back left of the shown part
        {text.size(), 10, 80, text, 25},               // widened again
    };
    for (const Case& c : cases) {
        LineView view = view_line(text.data(), text.size(), c.cursor, c.earlier_first, c.columns,
                                  utf8);
        EXPECT_EQ(text.substr(view.first, view.last - view.first), c.shown)
            << c.cursor << " " << c.columns;
        EXPECT_EQ(view.cursor_column, c.cursor_column) << c.cursor << " " << c.columns;
        EXPECT_LT(view.cursor_column, c.columns);
    }
}

TEST(LineEditor, BlanksAroundAnAnswer)
{
    struct Case {
        const char* text;
        LineEncoding encoding;
        const char* kept;
    } cases[] = {
        {"  night.txt\t", utf8, "night.txt"},
        {"\xE3\x80\x80観測/ミラ 2026.txt\xE3\x80\x80", utf8, "観測/ミラ 2026.txt"},
        {" \t\xE3\x80\x80 ", utf8, ""},
        {"\x81\x40\x95\x5C.txt\x81\x40 ", sjis, "\x95\x5C.txt"},
        // Bytes 81 40 that are no character of their own are kept: here 81
        // is the trail byte of the kanji 88 81 and 40 is '@'.
        {"\x88\x81\x40", sjis, "\x88\x81\x40"},
        {"a b", utf8, "a b"},
    };
    for (const Case& c : cases) {
        std::size_t first = 0;
        std::size_t length = trim_answer_blanks(c.text, std::strlen(c.text), c.encoding, first);
        EXPECT_EQ(std::string(c.text + first, length), c.kept) << c.text;
    }
}

}  // namespace
