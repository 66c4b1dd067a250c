// The install journal as tallow-run shows it after a run: which files the run left as journals,
// and their records in words, one line per record, oldest first.
#pragma once

#include <string>
#include <vector>

#include "app/host/change_report.h"

namespace run {

// The Windows paths of the files the run created or rewrote that are tallow journals (their
// first line is the journal signature).
std::vector<std::string> WrittenJournals(const Snapshot& before, const Snapshot& after);

// One line per line of the journal's records section, oldest first: each record in words, and
// a line that is no whole record as such.
std::vector<std::string> DescribeJournal(const std::string& text);

}  // namespace run
