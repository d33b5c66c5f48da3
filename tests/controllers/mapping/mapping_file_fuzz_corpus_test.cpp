// Replays the mapping file readers' fuzz corpus
// (tests/controllers/mapping/fuzz/mapping_file_corpus) as an ordinary test,
// so that builds without libFuzzer still run every input.
#include "controllers/mapping/fuzz/mapping_file_fuzz_body.h"
#include "support/fuzz_corpus.h"

namespace {

TEST(MappingFileFuzzCorpus, EveryInputKeepsTheReadersPromises)
{
    orvane::test::replayFuzzCorpus(QStringLiteral(ORVANE_MAPPING_FILE_FUZZ_CORPUS), mapping_file_fuzz::checkInput);
}

}  // namespace
