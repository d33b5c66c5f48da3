// Replays the account client's fuzz corpus
// (tests/online/soundcloud/fuzz/corpus) as an ordinary test, so that builds
// without libFuzzer still run every input.
#include "online/soundcloud/fuzz/soundcloud_profile_fuzz_body.h"
#include "support/fuzz_corpus.h"

namespace {

TEST(SoundCloudProfileFuzzCorpus, EveryInputKeepsTheClientsPromises)
{
    orvane::test::replayFuzzCorpus(QStringLiteral(ORVANE_SOUNDCLOUD_PROFILE_FUZZ_CORPUS),
                                   soundcloud_profile_fuzz::checkInput);
}

}  // namespace
