// Replays the fuzz corpora of the playlist readers and of the iTunes library
// reader (tests/library/playlists/fuzz/corpus) as an ordinary test, so that
// builds without libFuzzer still run every input.
#include "library/playlists/fuzz/itunes_fuzz_body.h"
#include "library/playlists/fuzz/playlist_fuzz_body.h"
#include "support/fuzz_corpus.h"

namespace {

TEST(PlaylistFuzzCorpus, EveryInputKeepsTheReadersPromises)
{
    const QString corpus = QStringLiteral(ORVANE_PLAYLIST_FUZZ_CORPUS);
    orvane::test::replayFuzzCorpus(corpus + QStringLiteral("/m3u"), playlist_fuzz::checkM3u);
    orvane::test::replayFuzzCorpus(corpus + QStringLiteral("/pls"), playlist_fuzz::checkPls);
    orvane::test::replayFuzzCorpus(corpus + QStringLiteral("/xspf"), playlist_fuzz::checkXspf);
    orvane::test::replayFuzzCorpus(corpus + QStringLiteral("/itunes"), playlist_fuzz::checkItunes);
}

} // namespace
