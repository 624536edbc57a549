#include "plot/render.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

static const char console_line_end[] = "\n";
static const char file_line_end[] = "\r\n";
static const char file_last_line_end_jst[] = " (JST)\r\n";
static const char file_last_line_end_ut[] = " (UT)\r\n";
static_assert(sizeof file_last_line_end_jst - 1 == longest_line_end);

// The block transpose loads a column of eight cells as one word, first cell
// in the lowest byte.
static_assert(std::endian::native == std::endian::little, "the grid transpose needs little-endian");
static_assert(grid_size % 8 == 0, "the grid is transposed in whole 8 x 8 blocks");

// Exchanges lanes between two words: the upper lanes of `low` (under `mask`,
// `shift` bits wide) trade places with the lower lanes of `high`.
static void exchange_lanes(std::uint64_t& low, std::uint64_t& high, int shift, std::uint64_t mask)
{
    std::uint64_t a = low, b = high;
    low = (a & mask) | ((b & mask) << shift);
    high = ((a >> shift) & mask) | (b & ~mask);
}

// Transposes the 8 x 8 block of bytes at `from` (eight columns of eight rows,
// `grid_size` apart) into eight rows of eight columns at `to`: each column is
// loaded as one 64-bit word and three rounds of lane exchanges swap halves,
// quarters and single bytes between the words.
static void transpose_block(const char* from, char* to)
{
    std::uint64_t word[8];
    for (int i = 0; i < 8; ++i)
        std::memcpy(&word[i], from + i * grid_size, 8);
    for (int i : {0, 1, 2, 3})
        exchange_lanes(word[i], word[i + 4], 32, 0x00000000FFFFFFFFull);
    for (int i : {0, 1, 4, 5})
        exchange_lanes(word[i], word[i + 2], 16, 0x0000FFFF0000FFFFull);
    for (int i : {0, 2, 4, 6})
        exchange_lanes(word[i], word[i + 1], 8, 0x00FF00FF00FF00FFull);
    for (int i = 0; i < 8; ++i)
        std::memcpy(to + i * grid_size, &word[i], 8);
}

// Rows 0..settings.rows of columns 0..settings.columns, in whole blocks.  The
// column-major grid is read in its own order, a block at a time, rather than
// across its columns one cell at a time.
void transpose_plot_grid(const PlotGrid& grid, const RunSettings& settings, PlotRows& rows)
{
    for (int column = 0; column <= settings.columns; column += 8)
        for (int row = 0; row <= settings.rows; row += 8)
            transpose_block(grid.cells + cell_index(static_cast<std::size_t>(column),
                                                    static_cast<std::size_t>(row)),
                            rows.text + row * grid_size + column);
}

// Writes the lines of rows settings.rows..0, each ended by `line_end` but
// the last, which is ended by `last_line_end`.  Every row is copied whole, a
// fixed 80 bytes; what runs past a line's width is overwritten by its end
// and the next line, and past the last line it falls in unused room.
static void write_lines(OutputStream& out, const PlotRows& rows, const RunSettings& settings,
                        const char* line_end, const char* last_line_end)
{
    std::size_t width = static_cast<std::size_t>(settings.columns) + 1;
    std::size_t end_length = std::strlen(line_end);
    std::size_t last_end_length = std::strlen(last_line_end);
    std::size_t stride = width + end_length;
    std::size_t lines = static_cast<std::size_t>(settings.rows) + 1;
    std::size_t size = stride * (lines - 1) + width + last_end_length;
    char* text = output_reserve(out, size + grid_size);
    if (text == nullptr)
        return;
    for (std::size_t line = 0; line < lines; ++line) {
        char* place = text + line * stride;
        std::memcpy(place, rows.text + (lines - 1 - line) * grid_size, grid_size);
        if (line + 1 < lines)
            std::memcpy(place + width, line_end, end_length);
    }
    std::memcpy(text + size - last_end_length, last_line_end, last_end_length);
    output_commit(out, size);
}

void render_plot_to_console(OutputStream& console, const PlotRows& rows,
                            const RunSettings& settings, int night_key)
{
    write_lines(console, rows, settings, console_line_end, console_line_end);
    output_int(console, night_key);
    output_text(console, " ");
}

void render_plot_to_file(OutputStream& plot_file, const PlotRows& rows,
                         const RunSettings& settings, int night_key, int records)
{
    output_text(plot_file, "\r\n\r\ndate=");
    output_int(plot_file, night_key);
    output_text(plot_file, " n=");
    output_int(plot_file, records);
    output_text(plot_file, file_line_end);
    write_lines(plot_file, rows, settings, file_line_end,
                settings.universal_time ? file_last_line_end_ut : file_last_line_end_jst);
}
