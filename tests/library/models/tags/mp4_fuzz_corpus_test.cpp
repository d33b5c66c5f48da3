// Replays the MP4 box scan's fuzz corpus (tests/library/models/tags/fuzz/corpus)
// as an ordinary test, so that builds without libFuzzer still run every input.
#include "library/models/tags/fuzz/mp4_box_scan_fuzz_body.h"
#include "support/fuzz_corpus.h"

namespace {

TEST(Mp4FuzzCorpus, EveryInputIsScannedAndReadSafely)
{
    orvane::test::replayFuzzCorpus(QStringLiteral(ORVANE_MP4_FUZZ_CORPUS), mp4_fuzz::checkInput);
}

} // namespace
