// Replays the skin document's fuzz corpus (tests/skinxml/fuzz/corpus) as an
// ordinary test, so that builds without libFuzzer still run every input.
#include "skinxml/fuzz/skin_document_fuzz_body.h"
#include "support/fuzz_corpus.h"

namespace {

TEST(SkinDocumentFuzzCorpus, EveryInputKeepsTheDocumentsPromises)
{
    orvane::test::replayFuzzCorpus(QStringLiteral(ORVANE_SKIN_DOCUMENT_FUZZ_CORPUS), skin_document_fuzz::checkInput);
}

}  // namespace
