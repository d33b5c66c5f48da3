// Replays the fuzz corpus of the merge of another library file
// (tests/library/db/fuzz/corpus: random bytes, a truncated file, a zeroed
// page, tracks as a view, missing columns, NULLs and blobs in text columns, a
// 1 MB title, 10,000 cue rows of one track, ...) as an ordinary test, so that
// builds without libFuzzer still run every input.
#include "library/db/fuzz/library_merge_fuzz_body.h"
#include "library/db/library_db_test_support.h"
#include "support/fuzz_corpus.h"

namespace {

using library_db_test::LibraryDatabase;

TEST_F(LibraryDatabase, EveryMergeFuzzInputGivesMinusTwoOrItsReadableRows)
{
    orvane::test::replayFuzzCorpus(QStringLiteral(ORVANE_LIBRARY_MERGE_FUZZ_CORPUS), merge_fuzz::checkMerge);
}

}  // namespace
