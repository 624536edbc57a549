// The loop over the nights of the table, which plots each one.
//
// For each night of the `count` records, in table order: its picture made
// in `picture` (plot/plot_picture.h), then its range line on the console and
// its blocks on the console and in the plot file (plot/render.h), painted
// in `grid` and laid out in `rendered`, which keeps the last night's blocks.
// Grid and blocks start zeroed, and are kept from one call to the next.
#pragma once

#include "common/output_stream.h"
#include "input/observation_table.h"
#include "plot/plot_grid.h"
#include "plot/plot_picture.h"
#include "plot/render.h"

void plot_nights(const ObservationTable& table, int count, const PlotSettings& settings,
                 PlotPicture& picture, PlotGrid& grid, RenderedPlot& rendered,
                 OutputStream& console, OutputStream& plot_file);
