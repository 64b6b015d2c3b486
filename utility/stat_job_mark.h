#pragma once
// A statistics job that appends records to an extraction file or puts a new
// file in the place of the statistics file announces it first in
// V7M_JOB.TXT in the program folder, as the run announces a unit's stores.
// When a crash stops the job, the next start of the program (or of the
// Utility, or the next job) undoes what it began: the append is cut back to
// the target's length before it and a rest file is removed, so every record
// is whole in the statistics file. Only a job whose rest file was already in
// place is left done. The work files of the statistics jobs that a crash
// left behind are removed then as well. Each of these gets a line in the
// change log.
//
// A job that overwrites its target writes the records into a work file
// beside it ("Overwrite"), which takes the target's place after the rest
// file has taken the statistics file's: undone, the work file goes; done,
// it is put in place.
//
// Layout (text, CR LF): "Target=" the target's length before, '|', its
// length after the append, '|', its path; "Overwrite"; "Rest=" the rest
// file's path; "Replace" once the rest file is complete and about to be
// renamed.

#include <cstdint>
#include <string>

inline constexpr char kStatJobMark[] = "V7M_JOB.TXT";

struct StatJobMark {
    std::string target;  // empty: no append
    std::uint64_t target_before = 0, target_after = 0;
    std::string rest;  // empty: no rest file
    bool replace = false;
    bool overwrite = false;  // the target replaced by the work file beside it
};

// Writes the mark and syncs it; false when it cannot be written, and `why`
// (when given) names the file and the system's reason.
bool write_stat_job_mark(const StatJobMark& mark, std::string* why = nullptr);
void remove_stat_job_mark();
// Cuts the target back to its length before the append, when it is no
// longer than the append left it; false when the cut failed. A target that
// is overwritten loses its work file instead.
bool cut_back_stat_target(const StatJobMark& mark);
// The work file of a target that is overwritten.
std::string stat_target_work(const std::string& target);

// Undoes the job of a mark left behind and removes left-over work files;
// false when a file could not be put right (the operator is told and the
// mark stays for the next try).
bool recover_stat_jobs();
