#include "driver/command_line.h"

#include <cstring>
#include <getopt.h>

#include "driver/axis_answer.h"
#include "driver/data_file.h"
#include "input/julian_date.h"

const char usage_text[] =
    "Usage: nightplot [-u] [-l] [-s NAME] [--observer CODE] [-S] [--from YYYYMMDD]\n"
    "                 [--to YYYYMMDD] [-y N] [-x N] [-o FILE] DATA_FILE\n"
    "       nightplot -h | --help\n"
    "       nightplot -V | --version\n"
    "Plots DATA_FILE (\"-\" for standard input), one plot per night, on the\n"
    "console and into a plot file.  Without arguments it asks its questions.\n"
    "\n"
    "  -u, --ut             label the hours in UT (default: Japan Standard Time)\n"
    "  -l, --log            read DATA_FILE as an observing log (see below)\n"
    "  -s, --star NAME      plot only the records of the star NAME\n"
    "      --observer CODE  plot only the records of the observer CODE\n"
    "  -S, --season         plot every record in one plot against the Julian Date\n"
    "      --from YYYYMMDD  plot only the nights from that date on\n"
    "      --to YYYYMMDD    plot only the nights up to that date\n"
    "  -y, --y-axis N       index of a plot's top row, 2 to 79 (default 20)\n"
    "  -x, --x-axis N       index of a plot's last column, 4 to 79 (default 78)\n"
    "  -o, --output FILE    the plot file (default lc.txt)\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n"
    "\n"
    "A record of DATA_FILE is four words: a name, a time stamp YYYYMMDDhhmm in\n"
    "Japan Standard Time, the value and a remark.  An observing log (--log) has\n"
    "one observation a line: NAME STAMP VALUE [OBSERVER [REMARK...]], where a\n"
    "VALUE may be <125 (fainter than 12.5, plotted as v), 64: (an uncertain 6.4)\n"
    "or 125V (12.5 and its band); a line that is not an observation is named on\n"
    "standard error.  NAME and CODE are a record's first and fourth word, letters\n"
    "compared without regard to case.  A night is dated by the evening it begins:\n"
    "a record at 02:30 on 26 August belongs to the night of 25 August.  The\n"
    "season's JD labels are the last digits of the day; the range line above the\n"
    "plot gives the whole JD.  A run with no record to plot leaves the plot file\n"
    "as it was.\n"
    "\n"
    "Environment, on POSIX systems: NIGHTPLOT_HISTORY names the file that keeps\n"
    "typed answers (empty: none), by default under XDG_STATE_HOME or HOME;\n"
    "LC_ALL, LC_MESSAGES and LANG give the language of the system's reasons, and\n"
    "LC_CTYPE the terminal's encoding.  The manual page, nightplot(1), says more.\n"
    "\n"
    "Exit status: 0 after a complete run, 1 after a failure or when there is no\n"
    "record to plot, 2 after a usage error.\n";
static_assert(default_rows == 20 && default_columns == 78 && min_rows == 2 && max_rows == 79 &&
                  min_columns == 4 && max_columns == 79,
              "the usage text names the defaults and ranges");

static const char default_plot_file[] = "lc.txt";

// --observer has no short form: its getopt_long() value is no letter.
constexpr int observer_option = 0x100;
constexpr int from_option = 0x101;
constexpr int to_option = 0x102;

static const option long_options[] = {
    {"ut", no_argument, nullptr, 'u'},
    {"log", no_argument, nullptr, 'l'},
    {"star", required_argument, nullptr, 's'},
    {"observer", required_argument, nullptr, observer_option},
    {"season", no_argument, nullptr, 'S'},
    {"from", required_argument, nullptr, from_option},
    {"to", required_argument, nullptr, to_option},
    {"y-axis", required_argument, nullptr, 'y'},
    {"x-axis", required_argument, nullptr, 'x'},
    {"output", required_argument, nullptr, 'o'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};
// The leading ':' has a missing argument reported as ':', apart from an
// unknown option ('?'), and getopt itself prints nothing.
static const char short_options[] = ":uls:Sy:x:o:hV";

const char version_text[] = "nightplot " NIGHTPLOT_VERSION "\n";

// The one usage error of a run, kept until the driver has written it.
static UsageError usage;

static const UsageError* usage_error(const char* problem, const char* word = nullptr)
{
    usage = UsageError{problem, word};
    return &usage;
}

// The option as the user wrote it, for a message: the argument that held
// it when the scan has just passed a long one (with its value, or before
// it), else "-" and its letter (a
// short option can share its argument with others, as in -uz).
// The short form is kept in static storage, as the usage error that names
// it outlives the scan.
static const char* option_as_written(char** argv, int before, int letter)
{
    static char short_form[3];
    if (optind > before && std::strncmp(argv[optind - 1], "--", 2) == 0)
        return argv[optind - 1];
    if (optind - 1 > before && argv[optind - 1] == optarg &&
        std::strncmp(argv[optind - 2], "--", 2) == 0)
        return argv[optind - 2];  // a long option and its value in the next argument
    short_form[0] = '-';
    short_form[1] = static_cast<char>(letter);
    short_form[2] = '\0';
    return short_form;
}

// Null when `text` is an axis answer in [low, high], now in `value`.
static const UsageError* parse_number(const char* text, int low, int high, const char* complaint,
                                      int& value)
{
    if (!parse_axis_answer(text, std::strlen(text), low, high, value))
        return usage_error(complaint, text);
    return nullptr;
}

// Null when `text` is a date YYYYMMDD that is a real day, now in `date`.
static const UsageError* parse_date(const char* text, const char* complaint, int& date)
{
    if (!read_calendar_date(text, std::strlen(text), date))
        return usage_error(complaint, text);
    return nullptr;
}

static void set_defaults(RunSettings& settings)
{
    settings.data_file_name[0] = '\0';
    settings.data_file_name_length = 0;
    settings.data_from_standard_input = false;
    settings.plot_file_name = default_plot_file;
    settings.names = NameEncoding::utf8;
    settings.universal_time = false;
    settings.rows = default_rows;
    settings.columns = default_columns;
    settings.observing_log = false;
    settings.star = nullptr;
    settings.observer = nullptr;
    settings.season = false;
    settings.from_date = 0;
    settings.to_date = 0;
}

const UsageError* parse_command_line(int argc, char** argv, RunSettings& settings,
                                     CommandAction& action)
{
    set_defaults(settings);
    action = CommandAction::ask;
    if (argc <= 1)
        return nullptr;

    optind = 0;  // a fresh scan, also for a second run in one process
    opterr = 0;
    bool help = false, version = false;
    for (;;) {
        int before = optind == 0 ? 1 : optind;
        int letter = getopt_long(argc, argv, short_options, long_options, nullptr);
        if (letter == -1)
            break;
        const UsageError* wrong = nullptr;
        switch (letter) {
        case 'u':
            settings.universal_time = true;
            break;
        case 'l':
            settings.observing_log = true;
            break;
        case 's':
            if (*optarg == '\0')
                return usage_error("no star named after", option_as_written(argv, before, letter));
            settings.star = optarg;
            break;
        case observer_option:
            if (*optarg == '\0')
                return usage_error("no observer named after",
                                   option_as_written(argv, before, letter));
            settings.observer = optarg;
            break;
        case 'S':
            settings.season = true;
            break;
        case from_option:
            wrong = parse_date(optarg, "--from must be a date YYYYMMDD, not", settings.from_date);
            break;
        case to_option:
            wrong = parse_date(optarg, "--to must be a date YYYYMMDD, not", settings.to_date);
            break;
        case 'y':
            wrong = parse_number(optarg, min_rows, max_rows,
                                 "the y axis must be an integer from 2 to 79, not", settings.rows);
            break;
        case 'x':
            wrong = parse_number(optarg, min_columns, max_columns,
                                 "the x axis must be an integer from 4 to 79, not",
                                 settings.columns);
            break;
        case 'o':
            if (*optarg == '\0')
                return usage_error("no plot file named after",
                                   option_as_written(argv, before, letter));
            settings.plot_file_name = optarg;
            break;
        case 'h':
            help = true;
            break;
        case 'V':
            version = true;
            break;
        default: {
            // ':' is a missing value; some getopt_long report "--ut=yes" so
            // too, others as an unknown option, which it is here.
            const char* written = option_as_written(argv, before, optopt);
            if (letter == ':' && std::strchr(written, '=') == nullptr)
                return usage_error("a value is missing after", written);
            return usage_error("unknown option", written);
        }
        }
        if (wrong != nullptr)
            return wrong;
    }
    if (help || version) {
        action = help ? CommandAction::help : CommandAction::version;
        return nullptr;
    }

    if (optind >= argc)
        return usage_error("no data file given");
    if (optind + 1 < argc)
        return usage_error("more than one data file given:", argv[optind + 1]);
    const char* name = argv[optind];
    settings.data_from_standard_input = std::strcmp(name, "-") == 0;
    keep_data_file_name(settings, name, std::strlen(name));  // too long: reported by the run
    action = CommandAction::run;
    return nullptr;
}
