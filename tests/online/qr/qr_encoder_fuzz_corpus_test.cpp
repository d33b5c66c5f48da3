// Replays the QR encoder's fuzz corpus (tests/online/qr/fuzz/corpus) as an
// ordinary test, so that builds without libFuzzer still run every input.
#include "online/qr/fuzz/qr_encoder_fuzz_body.h"
#include "support/fuzz_corpus.h"

namespace {

TEST(QrEncoderFuzzCorpus, EveryInputKeepsTheEncodersPromises)
{
    orvane::test::replayFuzzCorpus(QStringLiteral(ORVANE_QR_ENCODER_FUZZ_CORPUS), qr_encoder_fuzz::checkInput);
}

}  // namespace
