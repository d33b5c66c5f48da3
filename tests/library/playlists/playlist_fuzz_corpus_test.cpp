// Replays the playlist readers' fuzz corpora (tests/library/playlists/fuzz/
// corpus) as an ordinary test, so that builds without libFuzzer still run
// every input.
#include "library/playlists/fuzz/playlist_fuzz_body.h"

#include <QtCore/QDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

using Check = std::function<bool(const std::uint8_t*, std::size_t)>;

void replayCorpus(const QString& kind, const Check& check)
{
    const QDir folder(QStringLiteral(ORVANE_PLAYLIST_FUZZ_CORPUS "/") + kind);
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << "no corpus in " << folder.path().toStdString();
    for (const QString& name : names) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray data = file.readAll();
        EXPECT_TRUE(check(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())))
            << kind.toStdString() << "/" << name.toStdString();
    }
}

TEST(PlaylistFuzzCorpus, EveryInputKeepsTheReadersPromises)
{
    replayCorpus(QStringLiteral("m3u"), playlist_fuzz::checkM3u);
    replayCorpus(QStringLiteral("pls"), playlist_fuzz::checkPls);
    replayCorpus(QStringLiteral("xspf"), playlist_fuzz::checkXspf);
}

} // namespace
