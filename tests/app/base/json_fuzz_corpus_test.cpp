// Replays the JSON reader's fuzz corpus (tests/app/base/fuzz/corpus) as an
// ordinary test, so that builds without libFuzzer still run every input.
#include "app/base/fuzz/json_reader_fuzz_body.h"
#include "support/fuzz_corpus.h"

namespace {

TEST(JsonFuzzCorpus, EveryInputIsReadSafelyAndSurvivesARoundTrip)
{
    // From the build: __FILE__ may be relative to the build folder (ccache).
    orvane::test::replayFuzzCorpus(QStringLiteral(ORVANE_JSON_FUZZ_CORPUS), json_fuzz::checkInput);
}

} // namespace
