// Replays the action string parser's fuzz corpus
// (tests/controllers/mapping/fuzz/corpus) as an ordinary test, so that builds
// without libFuzzer still run every input.
#include "controllers/mapping/fuzz/action_string_fuzz_body.h"
#include "support/fuzz_corpus.h"

namespace {

TEST(ActionStringFuzzCorpus, EveryInputKeepsTheParsersPromises)
{
    orvane::test::replayFuzzCorpus(QStringLiteral(ORVANE_ACTION_STRING_FUZZ_CORPUS), action_string_fuzz::checkInput);
}

}  // namespace
