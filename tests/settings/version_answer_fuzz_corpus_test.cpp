// Replays the version answer's fuzz corpus (tests/settings/fuzz/
// version_answer_corpus) as an ordinary test, so that builds without libFuzzer
// still run every input.
#include "settings/fuzz/version_answer_fuzz_body.h"
#include "support/fuzz_corpus.h"

namespace {

TEST(VersionAnswerFuzzCorpus, EveryInputKeepsTheReadersPromises)
{
    orvane::test::replayFuzzCorpus(QStringLiteral(ORVANE_VERSION_ANSWER_FUZZ_CORPUS),
                                   version_answer_fuzz::checkInput);
}

}  // namespace
