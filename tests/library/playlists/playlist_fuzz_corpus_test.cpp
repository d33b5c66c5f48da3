// Replays the playlist readers' fuzz corpora (tests/library/playlists/fuzz/
// corpus) as an ordinary test, so that builds without libFuzzer still run
// every input.
#include "library/playlists/fuzz/playlist_fuzz_body.h"
#include "support/fuzz_corpus.h"

namespace {

TEST(PlaylistFuzzCorpus, EveryInputKeepsTheReadersPromises)
{
    const QString corpus = QStringLiteral(ORVANE_PLAYLIST_FUZZ_CORPUS);
    orvane::test::replayFuzzCorpus(corpus + QStringLiteral("/m3u"), playlist_fuzz::checkM3u);
    orvane::test::replayFuzzCorpus(corpus + QStringLiteral("/pls"), playlist_fuzz::checkPls);
    orvane::test::replayFuzzCorpus(corpus + QStringLiteral("/xspf"), playlist_fuzz::checkXspf);
}

} // namespace
