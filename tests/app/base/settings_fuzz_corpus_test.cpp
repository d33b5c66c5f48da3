// Replays the settings file's fuzz corpus (tests/app/base/fuzz/settings_corpus)
// as an ordinary test, so that builds without libFuzzer still run every input.
#include "app/base/fuzz/settings_file_fuzz_body.h"
#include "support/fuzz_corpus.h"

namespace {

TEST(SettingsFuzzCorpus, EveryInputReadsSafelyAndEveryTextWrittenReadsBack)
{
    orvane::test::replayFuzzCorpus(QStringLiteral(ORVANE_SETTINGS_FUZZ_CORPUS), settings_fuzz::checkInput);
}

} // namespace
