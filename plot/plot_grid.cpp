#include "plot/plot_grid.h"

#include <cstring>

constexpr int last_cell = grid_size - 1;

char point_mark_char(PointMark mark)
{
    return mark == PointMark::fainter_than ? 'v' : '*';
}

// Puts a mark on a cell inside the grid and lists it among the drawn.
static void mark_cell(PlotGrid& grid, std::size_t index, char mark)
{
    grid.cells[index] = mark;
    grid.drawn[grid.drawn_count++] = static_cast<std::uint16_t>(index);
}

void put_cell(PlotGrid& grid, std::int64_t column, std::int64_t row, char mark)
{
    if (column >= 0 && column <= last_cell && row >= 0 && row <= last_cell)
        mark_cell(grid, cell_index(static_cast<std::size_t>(column), static_cast<std::size_t>(row)),
                  mark);
}

// "|" up the value axis from the first value row; "-" along the time axis
// from the first point column.  Both end at the grid's edge at the latest;
// a column's rows lie side by side.
static void draw_axes(PlotGrid& grid, const PictureFrame& frame)
{
    int top = frame.rows < last_cell ? frame.rows : last_cell;
    if (top >= frame.first_value_row)
        std::memset(grid.cells + cell_index(static_cast<std::size_t>(frame.value_axis_column),
                                            static_cast<std::size_t>(frame.first_value_row)),
                    '|', static_cast<std::size_t>(top - frame.first_value_row + 1));
    int last = frame.columns < last_cell ? frame.columns : last_cell;
    for (int column = frame.first_point_column; column <= last; ++column)
        grid.cells[cell_index(static_cast<std::size_t>(column),
                              static_cast<std::size_t>(frame.time_axis_row))] = '-';
}

// What draw_axes() leaves in a cell: the axis on its cells, a blank elsewhere.
static char unmarked_cell(std::size_t index, const PictureFrame& frame)
{
    int column = static_cast<int>(index / grid_size);
    int row = static_cast<int>(index % grid_size);
    if (column == frame.value_axis_column && row >= frame.first_value_row && row <= frame.rows)
        return '|';
    if (row == frame.time_axis_row && column >= frame.first_point_column && column <= frame.columns)
        return '-';
    return ' ';
}

// The blank grid and its axes.  After a painting of the same size only its
// marks are undone, since every other cell is blank or the axis already.
void clear_grid(PlotGrid& grid, const PictureFrame& frame)
{
    if (grid.drawn_rows == frame.rows && grid.drawn_columns == frame.columns) {
        for (int i = 0; i < grid.drawn_count; ++i)
            grid.cells[grid.drawn[i]] = unmarked_cell(grid.drawn[i], frame);
    } else {
        std::memset(grid.cells, ' ', sizeof grid.cells);
        draw_axes(grid, frame);
    }
    grid.drawn_count = 0;
    grid.drawn_rows = frame.rows;
    grid.drawn_columns = frame.columns;
}

// An axis's labels, then its ticks.  A label's characters and the ticks lie
// on different rows (the time axis) or columns (the value axis), so only
// the order of the labels among themselves decides a cell that two share.
static void paint_axis(PlotGrid& grid, const PictureAxis& axis)
{
    for (int i = 0; i < axis.label_count; ++i) {
        const PictureLabel& label = axis.labels[i];
        for (int c = 0; c < label.length; ++c)
            put_cell(grid, std::int64_t{label.column} + c, label.row, label.text[c]);
    }
    for (int i = 0; i < axis.tick_count; ++i)
        put_cell(grid, axis.ticks[i].column, axis.ticks[i].row, '+');
}

// Each step paints over the earlier ones: the axes' marks, then the points
// in the picture's order.
void paint_picture(PlotGrid& grid, const PlotPicture& picture)
{
    clear_grid(grid, picture.frame);
    paint_axis(grid, picture.value_axis);
    paint_axis(grid, picture.time_axis);
    for (int i = 0; i < picture.point_count; ++i) {
        const PicturePoint& point = picture.points[i];
        if (point.column >= 0 && point.row >= 0)  // point_cell has kept it inside the grid
            mark_cell(grid,
                      cell_index(static_cast<std::size_t>(point.column),
                                 static_cast<std::size_t>(point.row)),
                      point_mark_char(point.mark));
    }
}
