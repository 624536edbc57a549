// A Windows program for the plot file's tests, which another program's
// hold on a file and a file's attributes need:
//
//     hold_file hold r|rw|rwd FILE      opens FILE for reading, sharing
//                                       reading, writing and deletion as
//                                       the letters say, writes "held" and
//                                       holds it until standard input ends
//     hold_file set ATTRIBUTES FILE     sets the attributes h (hidden), s
//                                       (system), r (read-only), none for -
//     hold_file show FILE               writes the attributes of those that
//                                       are set, "-" for none
//     hold_file type LINE...            types the lines into its console's
//                                       input, each ended by Enter; ^Z is
//                                       the key Ctrl-Z (which a terminal
//                                       under Wine does not pass on)
#include <windows.h>

#include <cstdio>
#include <cstring>

struct Attribute {
    char letter;
    DWORD bit;
};

static const Attribute attributes[] = {
    {'h', FILE_ATTRIBUTE_HIDDEN},
    {'s', FILE_ATTRIBUTE_SYSTEM},
    {'r', FILE_ATTRIBUTE_READONLY},
};

static DWORD sharing_of(const char* letters)
{
    DWORD sharing = 0;
    for (const char* c = letters; *c != '\0'; ++c)
        sharing |= *c == 'r' ? FILE_SHARE_READ : *c == 'w' ? FILE_SHARE_WRITE : FILE_SHARE_DELETE;
    return sharing;
}

static int hold(const char* letters, const char* name)
{
    HANDLE file = CreateFileA(name, GENERIC_READ, sharing_of(letters), nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("cannot open %s: %lu\n", name, GetLastError());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    CloseHandle(file);
    return 0;
}

static int set(const char* letters, const char* name)
{
    DWORD bits = 0;
    for (const Attribute& attribute : attributes)
        if (std::strchr(letters, attribute.letter) != nullptr)
            bits |= attribute.bit;
    return SetFileAttributesA(name, bits == 0 ? FILE_ATTRIBUTE_NORMAL : bits) ? 0 : 1;
}

static int show(const char* name)
{
    DWORD bits = GetFileAttributesA(name);
    if (bits == INVALID_FILE_ATTRIBUTES)
        return 1;
    bool any = false;
    for (const Attribute& attribute : attributes)
        if (bits & attribute.bit) {
            std::putchar(attribute.letter);
            any = true;
        }
    std::printf(any ? "\n" : "-\n");
    return 0;
}

// One key pressed and let go: `character` as the console reads it.
static bool press(HANDLE input, wchar_t character, WORD key)
{
    INPUT_RECORD records[2] = {};
    for (int i = 0; i < 2; ++i) {
        records[i].EventType = KEY_EVENT;
        KEY_EVENT_RECORD& event = records[i].Event.KeyEvent;
        event.bKeyDown = i == 0;
        event.wRepeatCount = 1;
        event.wVirtualKeyCode = key;
        event.uChar.UnicodeChar = character;
        event.dwControlKeyState = character == 0x1A ? LEFT_CTRL_PRESSED : 0;
    }
    DWORD written = 0;
    return WriteConsoleInputW(input, records, 2, &written) && written == 2;
}

static int type(int count, char** lines)
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(lines[i], "^Z") == 0) {
            if (!press(input, 0x1A, 'Z'))
                return 1;
        } else {
            for (const char* c = lines[i]; *c != '\0'; ++c)
                if (!press(input, static_cast<wchar_t>(*c), 0))
                    return 1;
        }
        if (!press(input, L'\r', VK_RETURN))
            return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "hold") == 0)
        return hold(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "set") == 0)
        return set(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "show") == 0)
        return show(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "type") == 0)
        return type(argc - 2, argv + 2);
    std::fprintf(stderr, "usage: hold_file hold r|rw|rwd FILE | set ATTRIBUTES FILE | show FILE | "
                         "type LINE...\n");
    return 2;
}
