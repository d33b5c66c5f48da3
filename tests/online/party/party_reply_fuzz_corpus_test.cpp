// Replays the party answer reading's fuzz corpus
// (tests/online/party/fuzz/corpus) as an ordinary test, so that builds
// without libFuzzer still run every input.
#include "online/party/fuzz/party_reply_fuzz_body.h"
#include "support/fuzz_corpus.h"

namespace {

TEST(PartyReplyFuzzCorpus, EveryInputIsReadSafely)
{
    orvane::test::replayFuzzCorpus(QStringLiteral(ORVANE_PARTY_REPLY_FUZZ_CORPUS), party_reply_fuzz::checkInput);
}

}  // namespace
