// Replays the skin choice's fuzz corpus (tests/skinxml/fuzz/choice_corpus) as
// an ordinary test, so that builds without libFuzzer still run every input.
#include "skinxml/fuzz/skin_choice_fuzz_body.h"
#include "support/fuzz_corpus.h"

namespace {

TEST(SkinChoiceFuzzCorpus, EveryInputKeepsTheChoicesPromises)
{
    orvane::test::replayFuzzCorpus(QStringLiteral(ORVANE_SKIN_CHOICE_FUZZ_CORPUS), skin_choice_fuzz::checkInput);
}

}  // namespace
