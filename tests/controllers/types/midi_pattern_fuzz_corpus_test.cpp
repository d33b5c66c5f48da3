// Replays the message patterns' fuzz corpus (tests/controllers/types/fuzz/corpus)
// as an ordinary test, so that builds without libFuzzer still run every input.
#include "controllers/types/fuzz/midi_pattern_fuzz_body.h"
#include "support/fuzz_corpus.h"

namespace {

void ignorePatternMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

TEST(MidiPatternFuzzCorpus, EveryInputKeepsThePatternsPromises)
{
    const QtMessageHandler previous = qInstallMessageHandler(ignorePatternMessages);
    orvane::test::replayFuzzCorpus(QStringLiteral(ORVANE_MIDI_PATTERN_FUZZ_CORPUS), midi_pattern_fuzz::checkInput);
    qInstallMessageHandler(previous);
}

}  // namespace
