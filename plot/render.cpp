#include "plot/render.h"

#include <cstring>

// A line end: its bytes and their count.
struct LineEnd {
    const char* bytes;
    std::size_t length;
};

constexpr LineEnd console_line_end{"\n", 1};
constexpr LineEnd file_line_end{"\r\n", 2};
constexpr LineEnd file_last_line_end_jst{" (JST)\r\n", 8};
constexpr LineEnd file_last_line_end_ut{" (UT)\r\n", 7};
constexpr LineEnd file_last_line_end_jd{" (JD)\r\n", 7};
static_assert(file_last_line_end_jst.length == longest_line_end);

// Lays out rows rows..0 of the grid as lines, each ended by `line_end` but
// the last, which is ended by `last_line_end`; the block's size.
static std::size_t lay_out_lines(char* block, const PlotGrid& grid, const RunSettings& settings,
                                 LineEnd line_end, LineEnd last_line_end)
{
    char* place = block;
    for (int row = settings.rows; row >= 0; --row) {
        for (int column = 0; column <= settings.columns; ++column)
            *place++ = grid.cells[cell_index(static_cast<std::size_t>(column),
                                             static_cast<std::size_t>(row))];
        LineEnd end = row > 0 ? line_end : last_line_end;
        std::memcpy(place, end.bytes, end.length);
        place += end.length;
    }
    return static_cast<std::size_t>(place - block);
}

void render_whole_grid(RenderedNight& night, const PlotGrid& grid, const RunSettings& settings)
{
    night.console_size = lay_out_lines(night.console, grid, settings, console_line_end,
                                       console_line_end);
    night.file_size = lay_out_lines(night.file, grid, settings, file_line_end,
                                    settings.universal_time ? file_last_line_end_ut
                                                            : file_last_line_end_jst);
    night.rows = settings.rows;
    night.columns = settings.columns;
    night.universal_time = settings.universal_time;
}

// Copies the grid's cell `index` into both blocks, when it is shown.  Every
// line but the last has the same length, so a cell's place is its line times
// the line's length, plus its column.
static void patch_cell(RenderedNight& night, const PlotGrid& grid, std::size_t index)
{
    std::size_t column = index / grid_size;
    std::size_t row = index % grid_size;
    std::size_t rows = static_cast<std::size_t>(night.rows);
    std::size_t width = static_cast<std::size_t>(night.columns) + 1;
    if (row > rows || column >= width)
        return;
    std::size_t line = rows - row;
    night.console[line * (width + console_line_end.length) + column] = grid.cells[index];
    night.file[line * (width + file_line_end.length) + column] = grid.cells[index];
}

void patch_drawn_cells(RenderedNight& night, const PlotGrid& grid)
{
    for (int i = 0; i < night.drawn_count; ++i)  // the marks now gone, or drawn again
        patch_cell(night, grid, night.drawn[i]);
    for (int i = 0; i < grid.drawn_count; ++i)
        patch_cell(night, grid, grid.drawn[i]);
}

// The key after the console block and the file block's heading are built
// whole, so that each stream takes two pieces a night.
void write_night_plot(OutputStream& console, OutputStream& plot_file, const RenderedNight& night,
                      int night_key, int records)
{
    char text[14 + 2 * int_text_size];  // the longer text and two numbers
    output_bytes(console, night.console, night.console_size);
    char* place = append_int(text, night_key);
    place = append_text(place, " ");
    output_bytes(console, text, static_cast<std::size_t>(place - text));

    place = append_text(text, "\r\n\r\ndate=");
    place = append_int(place, night_key);
    place = append_text(place, " n=");
    place = append_int(place, records);
    place = append_text(place, "\r\n");
    output_bytes(plot_file, text, static_cast<std::size_t>(place - text));
    output_bytes(plot_file, night.file, night.file_size);
}

// True when the blocks, which show the grid's drawing before this one, were
// made for the same settings as this one.
static bool made_for(const RenderedNight& night, const RunSettings& settings)
{
    return night.rows == settings.rows && night.columns == settings.columns &&
           night.universal_time == settings.universal_time;
}

void render_night_plot(OutputStream& console, OutputStream& plot_file, const PlotGrid& grid,
                       const RunSettings& settings, RenderedNight& last_night, int night_key,
                       int records)
{
    if (made_for(last_night, settings))
        patch_drawn_cells(last_night, grid);
    else
        render_whole_grid(last_night, grid, settings);
    last_night.drawn_count = grid.drawn_count;
    std::memcpy(last_night.drawn, grid.drawn,
                static_cast<std::size_t>(grid.drawn_count) * sizeof grid.drawn[0]);
    write_night_plot(console, plot_file, last_night, night_key, records);
}

// The season's blocks, made once a run.
static char season_block[plot_block_size];

void render_season_plot(OutputStream& console, OutputStream& plot_file, const PlotGrid& grid,
                        const RunSettings& settings, int jd_bottom, int jd_top, int records)
{
    char text[20 + 3 * int_text_size];  // the longer text and three numbers
    std::size_t size = lay_out_lines(season_block, grid, settings, console_line_end,
                                     console_line_end);
    output_bytes(console, season_block, size);
    char* place = append_text(text, "jd=");
    place = append_int(place, jd_bottom);
    place = append_text(place, "-");
    place = append_int(place, jd_top);
    place = append_text(place, "\n");
    output_bytes(console, text, static_cast<std::size_t>(place - text));

    place = append_text(text, "\r\n\r\njd=");
    place = append_int(place, jd_bottom);
    place = append_text(place, "-");
    place = append_int(place, jd_top);
    place = append_text(place, " n=");
    place = append_int(place, records);
    place = append_text(place, "\r\n");
    output_bytes(plot_file, text, static_cast<std::size_t>(place - text));
    size = lay_out_lines(season_block, grid, settings, file_line_end, file_last_line_end_jd);
    output_bytes(plot_file, season_block, size);
}
