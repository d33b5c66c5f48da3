// Replays the credential scrambler's fuzz corpus
// (tests/online/soundcloud/fuzz/simplecrypt_corpus) as an ordinary test, so
// that builds without libFuzzer still run every input.
#include "online/soundcloud/fuzz/simplecrypt_fuzz_body.h"
#include "support/fuzz_corpus.h"

namespace {

TEST(SimpleCryptFuzzCorpus, EveryInputKeepsTheReadersPromises)
{
    orvane::test::replayFuzzCorpus(QStringLiteral(ORVANE_SIMPLECRYPT_FUZZ_CORPUS), simplecrypt_fuzz::checkInput);
}

}  // namespace
