#pragma once
// The maintenance jobs of the library, as the job thread selects them.

namespace dj::dbase {

enum AnalizeDBJobs : int {
    JOB_COUNT = 1,      // count the files: missing, not analysed, total
    JOB_ANALYZE = 2,    // re-read the tags of the not analysed files and queue them for analysis
    JOB_REMOVE = 3,     // remove the tracks whose files are missing
    JOB_RELOCATE = 4,   // find the missing files in a folder and relocate them
    JOB_REANALYZE = 5,  // queue every track for analysis
    JOB_MERGE = 6,      // import another library database
};

}  // namespace dj::dbase
