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
static_assert(file_last_line_end_jst.length == longest_line_end);

// The rendering's own copy of the night's grid as lines, made once a night.
static PlotText night_text;

static_assert(grid_size % 8 == 0, "the grid is transposed in whole 8 x 8 blocks");

#if defined(__SSE2__) && !defined(NIGHTPLOT_SCALAR_TRANSPOSE)

#include <emmintrin.h>

// Transposes the 8 x 8 block of bytes at `from` (eight columns of eight rows,
// `grid_size` apart) into eight rows of eight columns at `to`: three rounds
// of interleaving, of bytes, pairs and quadruples, turn columns into rows.
static void transpose_block(const char* from, char* to)
{
    __m128i column[8];
    for (int i = 0; i < 8; ++i)
        column[i] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + i * grid_size));
    __m128i pairs[4];
    for (int i = 0; i < 4; ++i)
        pairs[i] = _mm_unpacklo_epi8(column[2 * i], column[2 * i + 1]);
    __m128i quads[4] = {
        _mm_unpacklo_epi16(pairs[0], pairs[1]),  // rows 0-3 of columns 0-3
        _mm_unpackhi_epi16(pairs[0], pairs[1]),  // rows 4-7 of columns 0-3
        _mm_unpacklo_epi16(pairs[2], pairs[3]),  // rows 0-3 of columns 4-7
        _mm_unpackhi_epi16(pairs[2], pairs[3]),  // rows 4-7 of columns 4-7
    };
    __m128i row_pairs[4] = {
        _mm_unpacklo_epi32(quads[0], quads[2]),  // rows 0 and 1
        _mm_unpackhi_epi32(quads[0], quads[2]),  // rows 2 and 3
        _mm_unpacklo_epi32(quads[1], quads[3]),  // rows 4 and 5
        _mm_unpackhi_epi32(quads[1], quads[3]),  // rows 6 and 7
    };
    for (int i = 0; i < 4; ++i) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + 2 * i * grid_size), row_pairs[i]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + (2 * i + 1) * grid_size),
                         _mm_unpackhi_epi64(row_pairs[i], row_pairs[i]));
    }
}

#else

// Without SSE2 (or built to check this path), cell by cell.
static void transpose_block(const char* from, char* to)
{
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            to[j * grid_size + i] = from[i * grid_size + j];
}

#endif

// Rows 0..settings.rows of columns 0..settings.columns, in whole blocks.  The
// column-major grid is read in its own order, a block at a time, rather than
// across its columns one cell at a time.
void transpose_plot_grid(const PlotGrid& grid, const RunSettings& settings, PlotText& plot)
{
    for (int column = 0; column <= settings.columns; column += 8)
        for (int row = 0; row <= settings.rows; row += 8) {
            transpose_block(grid.cells + cell_index(static_cast<std::size_t>(column),
                                                    static_cast<std::size_t>(row)),
                            plot.text + row * grid_size + column);
        }
}

// Writes the lines of rows settings.rows..0, each ended by `line_end` but
// the last, which is ended by `last_line_end`.  Every row is copied whole, a
// fixed 80 bytes: what runs past a line's end is overwritten by its line
// end and the next line, and past the last line it falls in unused room.
static void write_lines(OutputStream& out, const PlotText& plot, const RunSettings& settings,
                        LineEnd line_end, LineEnd last_line_end)
{
    std::size_t width = static_cast<std::size_t>(settings.columns) + 1;
    std::size_t stride = width + line_end.length;
    std::size_t line_count = static_cast<std::size_t>(settings.rows) + 1;
    std::size_t size = stride * (line_count - 1) + width + last_line_end.length;
    char* text = output_reserve(out, size + grid_size);
    if (text == nullptr)
        return;
    for (std::size_t line = 0; line < line_count; ++line) {
        char* place = text + line * stride;
        std::memcpy(place, plot.text + (line_count - 1 - line) * grid_size, grid_size);
        if (line + 1 < line_count)
            std::memcpy(place + width, line_end.bytes, line_end.length);
    }
    std::memcpy(text + size - last_line_end.length, last_line_end.bytes, last_line_end.length);
    output_commit(out, size);
}

void render_plot_to_console(OutputStream& console, const PlotText& plot,
                            const RunSettings& settings, int night_key)
{
    write_lines(console, plot, settings, console_line_end, console_line_end);
    output_int(console, night_key);
    output_text(console, " ");
}

void render_plot_to_file(OutputStream& plot_file, const PlotText& plot, const RunSettings& settings,
                         int night_key, int records)
{
    output_text(plot_file, "\r\n\r\ndate=");
    output_int(plot_file, night_key);
    output_text(plot_file, " n=");
    output_int(plot_file, records);
    output_bytes(plot_file, file_line_end.bytes, file_line_end.length);
    write_lines(plot_file, plot, settings, file_line_end,
                settings.universal_time ? file_last_line_end_ut : file_last_line_end_jst);
}

void render_night_plot(OutputStream& console, OutputStream& plot_file, const PlotGrid& grid,
                       const RunSettings& settings, int night_key, int records)
{
    transpose_plot_grid(grid, settings, night_text);
    render_plot_to_console(console, night_text, settings, night_key);
    render_plot_to_file(plot_file, night_text, settings, night_key, records);
}
