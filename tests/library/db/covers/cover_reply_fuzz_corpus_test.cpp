// Replays the fuzz corpus of the cover service's reply reading
// (tests/library/db/covers/fuzz/corpus) as an ordinary test, so that builds
// without libFuzzer still run every input.
#include "library/db/covers/fuzz/cover_reply_fuzz_body.h"
#include "support/fuzz_corpus.h"

namespace {

TEST(CoverReplyFuzzCorpus, EveryInputGivesNoAddressOrAnImageText)
{
    orvane::test::replayFuzzCorpus(QStringLiteral(ORVANE_COVER_REPLY_FUZZ_CORPUS), cover_fuzz::checkReply);
}

}  // namespace
