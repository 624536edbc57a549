// The four-word reading of a data file: a sequence of records of four
// white-space-separated tokens, a name (unused), a time stamp, a value and a
// remark (unused), under the text rules of input/byte_blocks.h.  Each record
// is decoded into the next entry of the table and echoed.  A selection
// (input/record_selection.h) keeps only its records: the others are read
// past, neither stored nor echoed nor counted.
#pragma once

#include <cstdio>

#include "common/output_stream.h"
#include "input/observation_table.h"
#include "input/record_selection.h"

// Reads `data` to its end.  On too_many_records the first
// observation_max_records records are stored and echoed and the rest of the
// file is not read.  With a selection, a record is one too many only when
// it is selected.
ReadResult read_observations(std::FILE* data, ObservationTable& table, OutputStream& console,
                             const RecordSelection& selection = every_record);
