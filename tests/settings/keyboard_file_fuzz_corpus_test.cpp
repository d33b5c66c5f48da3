// Replays the keyboard shortcut file's fuzz corpus (tests/settings/fuzz/corpus)
// as an ordinary test, so that builds without libFuzzer still run every input.
#include "settings/fuzz/keyboard_file_fuzz_body.h"
#include "support/fuzz_corpus.h"

namespace {

void ignoreReaderMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

TEST(KeyboardFileFuzzCorpus, EveryInputKeepsTheReadersPromises)
{
    const QtMessageHandler previous = qInstallMessageHandler(ignoreReaderMessages);
    orvane::test::replayFuzzCorpus(QStringLiteral(ORVANE_KEYBOARD_FILE_FUZZ_CORPUS), keyboard_file_fuzz::checkInput);
    qInstallMessageHandler(previous);
}

}  // namespace
