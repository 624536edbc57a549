#include "plot/render.h"

#include <cstddef>
#include <cstring>

// Lays rows settings.rows..0 of the grid out as text lines `stride` bytes
// apart, walking each column's cells in the order they are stored.
static void lay_out_lines(const PlotGrid& grid, const RunSettings& settings, char* text,
                          std::size_t stride)
{
    for (int column = 0; column <= settings.columns; ++column) {
        const char* cells = grid.cells + column * grid_size;
        char* place = text + column;
        for (int row = settings.rows; row >= 0; --row, place += stride)
            *place = cells[row];
    }
}

static void end_lines(char* text, std::size_t width, std::size_t stride, std::size_t lines,
                      const char* line_break)
{
    std::size_t break_length = std::strlen(line_break);
    for (std::size_t line = 0; line < lines; ++line)
        std::memcpy(text + line * stride + width, line_break, break_length);
}

void render_plot_to_console(OutputStream& console, const PlotGrid& grid,
                            const RunSettings& settings, int night_key)
{
    std::size_t width = static_cast<std::size_t>(settings.columns) + 1;
    std::size_t stride = width + 1;
    std::size_t lines = static_cast<std::size_t>(settings.rows) + 1;
    std::size_t size = stride * lines;
    char* text = output_reserve(console, size);
    lay_out_lines(grid, settings, text, stride);
    end_lines(text, width, stride, lines, "\n");
    output_commit(console, size);
    output_int(console, night_key);
    output_text(console, " ");
}

void render_plot_to_file(OutputStream& plot_file, const PlotGrid& grid,
                         const RunSettings& settings, int night_key, int records)
{
    output_text(plot_file, "\r\n\r\ndate=");
    output_int(plot_file, night_key);
    output_text(plot_file, " n=");
    output_int(plot_file, records);
    output_text(plot_file, "\r\n");

    const char* last_line_end = settings.universal_time ? " (UT)\r\n" : " (JST)\r\n";
    std::size_t width = static_cast<std::size_t>(settings.columns) + 1;
    std::size_t stride = width + 2;
    std::size_t lines = static_cast<std::size_t>(settings.rows) + 1;
    std::size_t size = stride * (lines - 1) + width;
    char* text = output_reserve(plot_file, size + std::strlen(last_line_end));
    lay_out_lines(grid, settings, text, stride);
    end_lines(text, width, stride, lines - 1, "\r\n");
    std::memcpy(text + size, last_line_end, std::strlen(last_line_end));
    output_commit(plot_file, size + std::strlen(last_line_end));
}
