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
static std::size_t lay_out_lines(char* block, const PlotGrid& grid, const PictureFrame& frame,
                                 LineEnd line_end, LineEnd last_line_end)
{
    char* place = block;
    for (int row = frame.rows; row >= 0; --row) {
        for (int column = 0; column <= frame.columns; ++column)
            *place++ = grid.cells[cell_index(static_cast<std::size_t>(column),
                                             static_cast<std::size_t>(row))];
        LineEnd end = row > 0 ? line_end : last_line_end;
        std::memcpy(place, end.bytes, end.length);
        place += end.length;
    }
    return static_cast<std::size_t>(place - block);
}

static LineEnd file_last_line_end(TimeAxis time)
{
    switch (time) {
    case TimeAxis::hours_ut:
        return file_last_line_end_ut;
    case TimeAxis::julian_date:
        return file_last_line_end_jd;
    case TimeAxis::hours_jst:
        break;
    }
    return file_last_line_end_jst;
}

void render_whole_grid(RenderedPlot& plot, const PlotGrid& grid, const PlotPicture& picture)
{
    plot.console_size = lay_out_lines(plot.console, grid, picture.frame, console_line_end,
                                      console_line_end);
    plot.file_size = lay_out_lines(plot.file, grid, picture.frame, file_line_end,
                                   file_last_line_end(picture.time));
    plot.rows = picture.frame.rows;
    plot.columns = picture.frame.columns;
    plot.time = picture.time;
}

// Copies the grid's cell `index` into both blocks, when it is shown.  Every
// line but the last has the same length, so a cell's place is its line times
// the line's length, plus its column.
static void patch_cell(RenderedPlot& plot, const PlotGrid& grid, std::size_t index)
{
    std::size_t column = index / grid_size;
    std::size_t row = index % grid_size;
    std::size_t rows = static_cast<std::size_t>(plot.rows);
    std::size_t width = static_cast<std::size_t>(plot.columns) + 1;
    if (row > rows || column >= width)
        return;
    std::size_t line = rows - row;
    plot.console[line * (width + console_line_end.length) + column] = grid.cells[index];
    plot.file[line * (width + file_line_end.length) + column] = grid.cells[index];
}

void patch_drawn_cells(RenderedPlot& plot, const PlotGrid& grid)
{
    for (int i = 0; i < plot.drawn_count; ++i)  // the marks now gone, or drawn again
        patch_cell(plot, grid, plot.drawn[i]);
    for (int i = 0; i < grid.drawn_count; ++i)
        patch_cell(plot, grid, grid.drawn[i]);
}

// The block's name, as its file heading and a season's console line show
// it: "date=KEY" for a night, "jd=BOTTOM-TOP" for a season.
static char* append_block_name(char* place, const PlotPicture& picture)
{
    if (picture.time != TimeAxis::julian_date)
        return append_int(append_text(place, "date="), picture.night_key);
    place = append_text(place, "jd=");
    place = append_int(place, picture.time_axis.bottom);
    place = append_text(place, "-");
    return append_int(place, picture.time_axis.top);
}

// Room for the longest of the texts below: the heading's words and three
// numbers.
constexpr std::size_t block_text_size = 20 + 3 * int_text_size;

// After the console block a night's key and a blank, or a season's name on
// a line of its own.
static char* append_console_end(char* place, const PlotPicture& picture)
{
    if (picture.time == TimeAxis::julian_date)
        return append_text(append_block_name(place, picture), "\n");
    return append_text(append_int(place, picture.night_key), " ");
}

// The console's end and the file block's heading are built whole, so that
// each stream takes two pieces a plot.
void write_plot_blocks(OutputStream& console, OutputStream& plot_file, const RenderedPlot& plot,
                       const PlotPicture& picture)
{
    char text[block_text_size];
    output_bytes(console, plot.console, plot.console_size);
    char* place = append_console_end(text, picture);
    output_bytes(console, text, static_cast<std::size_t>(place - text));

    place = append_text(text, "\r\n\r\n");
    place = append_block_name(place, picture);
    place = append_text(place, " n=");
    place = append_int(place, picture.point_count);
    place = append_text(place, "\r\n");
    output_bytes(plot_file, text, static_cast<std::size_t>(place - text));
    output_bytes(plot_file, plot.file, plot.file_size);
}

// True when the blocks, which show the grid's painting before this one, were
// made for the same frame and time axis as this one.
static bool made_for(const RenderedPlot& plot, const PlotPicture& picture)
{
    return plot.rows == picture.frame.rows && plot.columns == picture.frame.columns &&
           plot.time == picture.time;
}

void render_plot(OutputStream& console, OutputStream& plot_file, const PlotPicture& picture,
                 PlotGrid& grid, RenderedPlot& last_plot)
{
    paint_picture(grid, picture);
    if (made_for(last_plot, picture))
        patch_drawn_cells(last_plot, grid);
    else
        render_whole_grid(last_plot, grid, picture);
    last_plot.drawn_count = grid.drawn_count;
    std::memcpy(last_plot.drawn, grid.drawn,
                static_cast<std::size_t>(grid.drawn_count) * sizeof grid.drawn[0]);
    write_plot_blocks(console, plot_file, last_plot, picture);
}

// Built whole and written at once: one piece of output, not nine.
void write_range_line(OutputStream& console, const PlotPicture& picture)
{
    char line[32 + 4 * int_text_size];  // its text and four numbers
    char* place = append_text(line, "\nY max=");
    place = append_int(place, picture.value_axis.top);
    place = append_text(place, " min=");
    place = append_int(place, picture.value_axis.bottom);
    place = append_text(place, picture.time == TimeAxis::julian_date ? " / JD max=" : " / X max=");
    place = append_int(place, picture.time_axis.top);
    place = append_text(place, " min=");
    place = append_int(place, picture.time_axis.bottom);
    place = append_text(place, "\n\n");
    output_bytes(console, line, static_cast<std::size_t>(place - line));
}
