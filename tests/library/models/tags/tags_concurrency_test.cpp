// Several threads read tags at once, each through its own instance (the tag
// reading thread, the cover provider and the engine do): every thread gets
// what a lone read gets.
#include "library/models/tags/tags_management.h"
#include "tag_writers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace tags_test;
using dj::audio::TagsManagement;

// Only the fresh folder and the copy helpers of TagFolder are needed.
class TagConcurrency : public TagFolder {};

TEST_F(TagConcurrency, ParallelReadsGiveWhatALoneReadGives)
{
    const QString mp3 = copyOf(QStringLiteral("mp3"), QStringLiteral("p.mp3"));
    tagMp3(mp3, 4, [](TagLib::ID3v2::Tag* tag) {
        addAllTexts(tag, TagLib::String::Latin1, utf8(QStringLiteral(u"Beyoncé")));
        addPicture(tag, pngBytes(Qt::yellow));
    });
    const QString wav = copyOf(QStringLiteral("wav"), QStringLiteral("p.wav"));
    tagWav(wav, [](TagLib::ID3v2::Tag* tag) { tag->setTitle("Wave"); });
    const QString m4a = copyOf(QStringLiteral("m4a"), QStringLiteral("p.m4a"));
    tagMp4(m4a, [](TagLib::MP4::Tag* tag) { tag->setTitle("Four"); });
    const QString wma = copyOf(QStringLiteral("wma"), QStringLiteral("p.wma"));
    tagAsf(wma, [](TagLib::ASF::Tag* tag) { tag->setTitle("Asf"); });
    const QStringList paths{mp3, wav, m4a, wma};

    // Eight records made one at a time before any thread starts: indexes 0 to 3 are mp3, wav, m4a
    // and wma without cover, 4 to 7 the same files with cover.
    std::vector<dj::AudioMediaInfo> expected;
    for (const bool cover : {false, true})
        for (const QString& path : paths) {
            dj::AudioMediaInfo info;
            TagsManagement().readTags(path, &info, cover);
            expected.push_back(info);
        }

    // Atomic, because four threads may count at once; there are 4 × 5 × 8 = 160 reads in all.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round)
                for (std::size_t i = 0; i < expected.size(); ++i) {
                    // Offsetting by `t` makes the threads start on different records: thread 2
                    // begins at k = 2, the m4a without cover. `k % 4` picks the path and `k >= 4`
                    // picks the cover read.
                    const std::size_t k = (i + std::size_t(t)) % expected.size();
                    dj::AudioMediaInfo info;
                    // Each read uses a new TagsManagement, so only the files are shared between
                    // threads.
                    TagsManagement().readTags(paths[qsizetype(k % 4)], &info, k >= 4);
                    if (!(info == expected[k]))
                        ++mismatches;
                }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
