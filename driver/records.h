// The records of a run's data file, read as its settings say: four words a
// record, or an observing log (--log), each with the selection of --star
// and --observer; and the notes on standard error that go with them.
//
//     nightplot: FILE:LINE: not an observation: REASON
//         a line of a log that is not an observation, for the first ten;
//     nightplot: FILE: N more lines are not observations
//         after them, the count of the rest;
//     nightplot: FILE: N values hold marks such as '<' or ':', read as
//         digits; --log reads an observing log
//         the four-word reading, whose values held such bytes;
//     nightplot: FILE: no records [of NAME] [by CODE]
//         a run with nothing to plot, said by say_no_records();
//     nightplot: FILE: record N: the time stamp 'STAMP' is not a real date
//         a record of the four-word reading left out of a season, for the
//         first ten, and after them the count of the rest.
//
// --from and --to select the nights of a range of dates as --star selects
// a star's records.
//
// FILE is the data file's name, or "standard input"; the notes change
// nothing on the console, in the plot file or in the status.
#pragma once

#include <cstdio>

#include "common/output_stream.h"
#include "common/run_settings.h"
#include "input/log_reader.h"
#include "input/observation_table.h"
#include "plot/season.h"

// Reads every record of `data` into the table, echoing each on the console;
// the notes of the reading go to `errors` once it is done, a log's lines
// that are not observations kept in `problems` for them.
ReadResult read_records(std::FILE* data, const RunSettings& settings, ObservationTable& table,
                        LogProblems& problems, OutputStream& console, OutputStream& errors);

// Keeps for a season only the records whose stamp is a real date (every
// record of a log has one), each one's Julian Date in `julian`, and names
// the others on `errors`, kept in `skipped` for that; the records kept.
int keep_season_records(ObservationTable& table, int count, double* julian, SkippedRecords& skipped,
                        const RunSettings& settings, OutputStream& errors);

// The line of a run that has no record to plot.
void say_no_records(OutputStream& errors, const RunSettings& settings);
