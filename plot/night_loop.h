// The loop over the nights of the table, which plots each one.
//
// For each night of the `count` records, in table order: the range line
// "\nY max=%d min=%d / X max=%d min=%d\n\n" (value bounds, then hour bounds)
// on the console, then the plot drawn into `grid` and rendered to the
// console and to the plot file, `rendered` keeping the last night's blocks.
// Both start zeroed, and are kept from one call to the next.
#pragma once

#include "common/output_stream.h"
#include "common/run_settings.h"
#include "input/observation_table.h"
#include "plot/plot_grid.h"
#include "plot/render.h"

void plot_nights(const ObservationTable& table, int count, const RunSettings& settings,
                 PlotGrid& grid, RenderedNight& rendered, OutputStream& console,
                 OutputStream& plot_file);
