// The echo: the console's line for each record a reading keeps, the same
// for both readings.
//
//     "  %5.2f %7.3f \n"   of the hour of night and the value;
//     "  %5.2f " then '<' and the value's "%.3f", the two right-aligned in
//     seven characters, for a fainter-than estimate of a log.
#pragma once

#include "common/output_stream.h"
#include "input/observation_table.h"

void echo_observation(OutputStream& console, const Observation& entry, bool fainter = false);
