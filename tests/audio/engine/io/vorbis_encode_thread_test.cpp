// The re-encoder of finished recordings: float WAV parts written by the sound
// layer's writer become one Ogg Vorbis file, checked by decoding it with
// FFmpeg and walking its pages and headers with libogg and libvorbis; every
// failure (inputs that vanish or are not float WAV files, an output that
// cannot be created or written, hostile headers, a stop) leaves the recorded
// files as they were and no Ogg or partial file behind.
#include "audio/engine/io/vorbis_encode_thread.h"
#include "audio/engine/types/audio_meta_types.h"
#include "audio/engine/types/encode_data.h"
#include "platform/sound/encode_test_support.h"
#include "platform/sound/mixer_test_support.h"
#include "platform/sound/wav_file_output.h"
#include "support/file_size_limit.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <gtest/gtest.h>
#include <vorbis/codec.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>

namespace orvane::test::audio::vorbis {
namespace {

using dj::AudioEncodeData;
using dj::audio::VorbisEncodeThread;
using orvane::test::sound::Bytes;

// Interleaved frames of a sine tone, the same on every channel.
std::vector<float> tone(long frames, double hz, int rate, int channels, float amplitude = 0.3f)
{
    // Sample index f × channels + c with phase 2π·hz·f/rate, so every channel holds the same value
    // at a frame.
    std::vector<float> v(std::size_t(frames) * std::size_t(channels));
    for (long f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            v[std::size_t(f * channels + c)] = float(amplitude * std::sin(2.0 * M_PI * hz * double(f) / rate));
    return v;
}

// writeSome may take only part of the buffer, so the loop keeps writing from the offset until all
// bytes are taken.
void writeFloatWav(const QString& path, const std::vector<float>& samples, int channels, int rate)
{
    snd::detail::WavFileOutput out(snd::SampleFormat{rate, channels, true});
    ASSERT_TRUE(out.open(QFile::encodeName(path).toStdString()));
    const auto* bytes = reinterpret_cast<const char*>(samples.data());
    const std::size_t total = samples.size() * sizeof(float);
    std::size_t done = 0;
    while (done < total) {
        const ssize_t n = out.writeSome(bytes + done, total - done);
        ASSERT_GT(n, 0);
        done += std::size_t(n);
    }
    ASSERT_TRUE(out.finish(total, true));
}

// Writes the bytes unchanged, so tests can build malformed files.
void writeBytes(const QString& path, const Bytes& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

Bytes fileBytes(const QString& path) { return orvane::test::sound::readFile(QFile::encodeName(path).toStdString()); }

// What libogg and libvorbis read back from an Ogg file.
struct OggFacts {
    int headers = 0;
    int rate = 0;
    int channels = 0;
    QStringList comments;
    int pages = 0;
    int endPages = 0;
    bool lastPageEnds = false;
};

// The whole file goes into the sync buffer in one go. The logical stream takes the serial number
// of the first page, and each page is fed into it. Packets go to the header parser only until
// three are accepted; audio packets are drained and dropped.
OggFacts walkOgg(const QString& path)
{
    const Bytes bytes = fileBytes(path);
    OggFacts facts;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, long(bytes.size()));
    ogg_stream_state stream;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        // The post-increment makes the stream start only on the first page.
        if (facts.pages++ == 0)
            ogg_stream_init(&stream, ogg_page_serialno(&page));
        ogg_stream_pagein(&stream, &page);
        facts.lastPageEnds = ogg_page_eos(&page) != 0;
        facts.endPages += facts.lastPageEnds ? 1 : 0;
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) == 1)
            if (facts.headers < 3 && vorbis_synthesis_headerin(&info, &comment, &packet) == 0)
                ++facts.headers;
    }
    facts.rate = int(info.rate);
    facts.channels = info.channels;
    for (int i = 0; i < comment.comments; ++i)
        facts.comments << QString::fromUtf8(comment.user_comments[i], comment.comment_lengths[i]);
    // With no pages the stream was never initialised, so it is cleared only when a page was seen.
    if (facts.pages > 0)
        ogg_stream_clear(&stream);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    ogg_sync_clear(&sync);
    return facts;
}

// The interleaved float samples FFmpeg decodes.
std::vector<float> decoded(const QString& path)
{
    // FFmpeg's raw f32le output is 4 bytes per sample; any trailing partial sample is dropped by
    // the integer division.
    const Bytes raw = orvane::test::sound::decodeWithFfmpeg(QFile::encodeName(path).toStdString(), "f32le");
    std::vector<float> samples(raw.size() / 4);
    std::memcpy(samples.data(), raw.data(), samples.size() * 4);
    return samples;
}

// A run of the re-encoder with what it reported.
struct EncodeRun {
    std::vector<AudioEncodeData> reports;
    QString encPath;

    int count(int status) const
    {
        // Counts the reports that carry `status`.
        return int(std::count_if(reports.begin(), reports.end(), [status](const auto& r) { return r.status == status; }));
    }
    // Only valid when at least one report arrived.
    const AudioEncodeData& last() const { return reports.back(); }
};

class VorbisEncodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registers the audio meta types, which the slots need to unpack AudioEncodeData from the
        // QVariant.
        dj::registerAudioMetaTypes();
        // Each test, and each case that asks for one, writes into a new empty folder.
        folder = QString::fromStdString(orvane::test::sound::freshFolder("vorbis"));
    }

public:
    QString path(const QString& name) const { return QDir(folder).filePath(name); }

protected:

    // Runs the encoder to its end; `onReport` runs in its thread.
    EncodeRun encode(const QStringList& files, unsigned quality = 5, int rate = 48000,
               const std::function<void(const AudioEncodeData&)>& onReport = {})
    {
        VorbisEncodeThread thread;
        EncodeRun run;
        QMutex mutex;
        // A direct connection runs the slot on the encoder's thread, so the mutex guards the
        // report list and `onReport` also runs there.
        QObject::connect(
            &thread, &VorbisEncodeThread::encode_progress, &thread,
            [&](dj::AUDIOEnum property, int channel, QVariant value) {
                EXPECT_EQ(property, dj::AUDIO_encode_progress);
                EXPECT_EQ(channel, 0);
                const auto report = value.value<AudioEncodeData>();
                {
                    QMutexLocker lock(&mutex);
                    run.reports.push_back(report);
                }
                if (onReport)
                    onReport(report);
            },
            Qt::DirectConnection);
        thread.init(files, quality, rate, 2);
        // wait() blocks until the run ends, so the reports and encPath are complete when this
        // returns.
        thread.start(QThread::LowestPriority);
        thread.wait();
        run.encPath = thread.getEncPath();
        return run;
    }

    // Three parts of a 1 kHz tone at 48 kHz; their frames in total.
    long writeThreeParts(QStringList* files)
    {
        // 77321 frames in all. Each part is cut from one continuous tone starting at the running
        // total, so the parts join with no phase jump.
        const long frames[] = {30000, 30000, 17321};
        long total = 0;
        for (int i = 0; i < 3; ++i) {
            files->append(path(QStringLiteral("2026-03-03_21h07m0%1s_%2rec.wav").arg(5 + i).arg(i)));
            const std::vector<float> all = tone(total + frames[i], 1000.0, 48000, 2);
            writeFloatWav(files->last(), std::vector<float>(all.begin() + total * 2, all.end()), 2, 48000);
            total += frames[i];
        }
        return total;
    }

    // Only these files are left in the folder.
    void expectOnly(const QStringList& files) const
    {
        // Folders count as well, so a leftover directory fails the comparison.
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        QStringList expected;
        for (const QString& f : files)
            expected << QFileInfo(f).fileName();
        left.sort();
        expected.sort();
        EXPECT_EQ(left, expected);
    }

    // No Ogg file and no partial one (a folder of that name aside).
    void expectNoOgg() const
    {
        // Only files are listed, so a directory named like the partial file does not count here.
        const QStringList left =
            QDir(folder).entryList({QStringLiteral("*.ogg"), QStringLiteral("*.part"), QStringLiteral("*.ogg*")},
                                   QDir::Files);
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    }

    // A failed run: one report of status 3 with the Ogg path in its text,
    // no result, the inputs unchanged and nothing else in the folder.
    void expectFailedCleanly(const EncodeRun& run, const QStringList& files, const std::vector<Bytes>& before) const
    {
        ASSERT_FALSE(run.reports.empty());
        EXPECT_EQ(run.count(3), 1);
        EXPECT_EQ(run.count(2), 0);
        const AudioEncodeData& r = run.last();
        EXPECT_EQ(r.status, 3);
        const QString ogg = VorbisEncodeThread::oggPathFor(files.first());
        EXPECT_EQ(r.file, ogg);
        EXPECT_EQ(r.progress, 100.0f);
        EXPECT_EQ(r.error.kind, 11);
        EXPECT_EQ(r.error.priority, 50);
        EXPECT_TRUE(r.error.text.startsWith(QStringLiteral("Error encoding %1 ...").arg(ogg)))
            << r.error.text.toStdString();
        EXPECT_TRUE(run.encPath.isEmpty());
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(fileBytes(files[int(i)]), before[i]) << files[int(i)].toStdString();
    }

    QString folder;
};

// The Ogg file takes the first part's name with an .ogg suffix. Its decoded length must be within
// 2048 frames of 77321, and its left channel must peak at 1000 Hz ± 2.
TEST_F(VorbisEncodeTest, ThreePartsBecomeOneCompleteOggNamedAfterTheFirst)
{
    QStringList files;
    const long frames = writeThreeParts(&files);
    const EncodeRun run = encode(files);

    const QString ogg = path(QStringLiteral("2026-03-03_21h07m05s_0rec.ogg"));
    ASSERT_EQ(run.count(2), 1);
    EXPECT_EQ(run.last(), (AudioEncodeData{2, dj::UIDJError{}, ogg, 100.0f}));
    EXPECT_EQ(run.encPath, ogg);
    // Progress climbs in steps of more than one percent and ends at 100.
    float last = 0.0f;
    for (std::size_t i = 0; i + 1 < run.reports.size(); ++i) {
        EXPECT_EQ(run.reports[i].status, 1);
        EXPECT_GT(run.reports[i].progress, last + 1.0f);
        EXPECT_LT(run.reports[i].progress, 100.0f);
        EXPECT_EQ(run.reports[i].file, ogg);
        last = run.reports[i].progress;
    }
    EXPECT_GT(run.reports.size(), 20u);
    expectOnly(files + QStringList{ogg});
    // Group read and write must be set and read by others must not.
    EXPECT_EQ(QFile::permissions(ogg) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther),
              QFileDevice::ReadGroup | QFileDevice::WriteGroup);

    const OggFacts facts = walkOgg(ogg);
    EXPECT_EQ(facts.headers, 3);
    EXPECT_EQ(facts.rate, 48000);
    EXPECT_EQ(facts.channels, 2);
    EXPECT_EQ(facts.comments, QStringList{QStringLiteral("ENCODER=TEST")});
    EXPECT_TRUE(facts.lastPageEnds);
    EXPECT_EQ(facts.endPages, 1);

    const std::vector<float> samples = decoded(ogg);
    EXPECT_LE(std::abs(long(samples.size() / 2) - frames), 2048L) << samples.size() / 2;
    const std::vector<float> left = orvane::test::sound::channelOf(samples, 2, 0);
    EXPECT_NEAR(orvane::test::sound::peakFrequency(left, 48000, 100.0, 20000.0), 1000.0, 2.0);
}

// 48000 × 2 × 2 samples is two seconds of stereo noise. Each further run gets a free name (_1,
// then _2) and leaves earlier files untouched. Quality 10 must come out over a quarter larger than
// quality 5.
TEST_F(VorbisEncodeTest, HigherQualityGivesALargerFileAndAnExistingOggIsNeverReplaced)
{
    // Noise, which a higher quality keeps in more detail (a pure tone costs
    // little at any quality).
    const QString wav = path(QStringLiteral("mix.rec.wav"));
    writeFloatWav(wav, orvane::test::sound::whiteNoise(48000 * 2 * 2), 2, 48000);
    const QString ogg = path(QStringLiteral("mix.rec.ogg"));
    const EncodeRun five = encode({wav}, 5);
    ASSERT_EQ(five.encPath, ogg);
    const Bytes first = fileBytes(ogg);
    const EncodeRun ten = encode({wav}, 10);
    const QString second = path(QStringLiteral("mix.rec_1.ogg"));
    ASSERT_EQ(ten.encPath, second);
    EXPECT_EQ(ten.last().file, second);
    EXPECT_EQ(fileBytes(ogg), first) << "the earlier file is left as it was";
    EXPECT_GT(QFileInfo(second).size(), QFileInfo(ogg).size() * 5 / 4);
    EXPECT_EQ(encode({wav}, 5).encPath, path(QStringLiteral("mix.rec_2.ogg")));
    expectOnly({wav, ogg, second, path(QStringLiteral("mix.rec_2.ogg"))});
}

// The Ogg keeps the recording's rate whatever rate the output runs at, and it is always two
// channels, with a mono tone present on both. Each recording is two seconds (rate × 2 frames).
TEST_F(VorbisEncodeTest, TheRateAndChannelsOfTheRecordingAreKept)
{
    struct Case {
        int channels;
        int rate;
        int outputRate;  // the output's rate at the request
        double hz;
    };
    const Case cases[] = {{1, 44100, 44100, 700.0}, {2, 44100, 48000, 1500.0}, {1, 22050, 48000, 440.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate << " Hz");
        const QString wav = path(QStringLiteral("rec_%1_%2.wav").arg(c.channels).arg(c.rate));
        const long frames = c.rate * 2;
        writeFloatWav(wav, tone(frames, c.hz, c.rate, c.channels), c.channels, c.rate);
        const EncodeRun run = encode({wav}, 5, c.outputRate);
        ASSERT_EQ(run.count(2), 1);
        const OggFacts facts = walkOgg(run.encPath);
        EXPECT_EQ(facts.rate, c.rate);
        EXPECT_EQ(facts.channels, 2);
        const std::vector<float> samples = decoded(run.encPath);
        EXPECT_LE(std::abs(long(samples.size() / 2) - frames), 2048L);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_NEAR(orvane::test::sound::peakFrequency(orvane::test::sound::channelOf(samples, 2, channel), c.rate,
                                                           100.0, 5000.0),
                        c.hz, 2.0)
                << "channel " << channel;
    }
}

// Each case starts from three fresh parts and changes them in `prepare`, `onReport` or `limit`.
// Every case must end with one failure report, the inputs byte-for-byte as they were, and no Ogg
// or partial file.
TEST_F(VorbisEncodeTest, FailuresKeepEveryRecordedFileAndLeaveNoOggBehind)
{
    struct Case {
        const char* name;
        // Prepares the inputs (three parts written before); may return a
        // guard that lives for the run and a hook that runs at each report.
        std::function<void(VorbisEncodeTest&, QStringList&)> prepare;
        std::function<void(const QStringList&, const AudioEncodeData&)> onReport;
        std::function<std::unique_ptr<orvane::test::FileSizeLimit>()> limit;
    };
    const Case cases[] = {
        {"an input removed between the passes", {},
         [](const QStringList& files, const AudioEncodeData& r) {
             // Fires on the first progress report, so the third part disappears after the run has
             // begun.
             if (r.status == 1)
                 QFile::remove(files[2]);
         },
         {}},
        {"a folder where the partial file goes",
         [](VorbisEncodeTest&, QStringList& files) {
             // A directory takes the partial file's path, so the encoder cannot create it there.
             QDir().mkdir(VorbisEncodeThread::oggPathFor(files[0]) + QStringLiteral(".part"));
         },
         {}, {}},
        {"a full disk", {}, {}, [] { return std::make_unique<orvane::test::FileSizeLimit>(8000); }},
        {"a header-only WAV",
         [](VorbisEncodeTest& t, QStringList& files) {
             files = QStringList{t.path(QStringLiteral("empty.wav"))};
             // A WAV with a header and zero samples.
             writeFloatWav(files[0], {}, 2, 48000);
         },
         {}, {}},
        {"an MP3 recording",
         [](VorbisEncodeTest& t, QStringList& files) {
             files = QStringList{t.path(QStringLiteral("rec.mp3"))};
             int status = -1;
             orvane::test::sound::runProgram({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                              "sine=frequency=440:duration=1", "-c:a", "libmp3lame",
                                              files[0].toStdString()},
                                             status);
             ASSERT_EQ(status, 0);
         },
         {}, {}},
        {"an MP3 part after a WAV part",
         [](VorbisEncodeTest& t, QStringList& files) {
             const QString mp3 = t.path(QStringLiteral("second.mp3"));
             int status = -1;
             orvane::test::sound::runProgram({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                              "sine=frequency=440:duration=1", "-c:a", "libmp3lame",
                                              mp3.toStdString()},
                                             status);
             ASSERT_EQ(status, 0);
             files = QStringList{files[0], mp3};
         },
         {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder = QString::fromStdString(orvane::test::sound::freshFolder("vorbis-failure"));
        QStringList files;
        writeThreeParts(&files);
        if (c.prepare)
            c.prepare(*this, files);
        std::vector<Bytes> before;
        for (const QString& f : files)
            before.push_back(fileBytes(f));
        EncodeRun run;
        {
            // The limit exists only for this block, so the later checks run without it.
            const auto limit = c.limit ? c.limit() : nullptr;
            if (limit) {
                ASSERT_TRUE(limit->active());
            }
            // The hook gets the list exactly as it was passed to the encoder.
            const QStringList inputs = files;
            run = encode(files, 5, 48000, [&](const AudioEncodeData& r) {
                if (c.onReport)
                    c.onReport(inputs, r);
            });
        }
        // The deleted part cannot be compared, so it is dropped from both lists.
        if (c.onReport) {  // the removed part is gone by the test's own hand
            files.removeLast();
            before.pop_back();
        }
        expectFailedCleanly(run, files, before);
        expectNoOgg();
    }
}

// ---------------------------------------------------------------- hostile headers

void put16(Bytes& b, unsigned v)
{
    // Little-endian: low byte first.
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void put32(Bytes& b, std::uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void putTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// A "fmt " chunk of 16 bytes.
Bytes fmtChunk(unsigned tag, unsigned channels, unsigned bits, std::uint32_t rate = 48000)
{
    // Byte rate is rate × channels × bits / 8 and block align is channels × bits / 8, e.g. 48000 ×
    // 2 × 32 / 8 = 384000 and 8.
    Bytes b;
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, tag);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * channels * bits / 8);
    put16(b, channels * bits / 8);
    put16(b, bits);
    return b;
}

Bytes dataChunk(std::uint32_t declared, std::size_t actualBytes)
{
    Bytes b;
    putTag(b, "data");
    put32(b, declared);
    // Data bytes are filled with 0x11, and `declared` may differ from `actualBytes`.
    b.resize(b.size() + actualBytes, 0x11);
    return b;
}

Bytes riff(const std::vector<Bytes>& chunks)
{
    Bytes body;
    putTag(body, "WAVE");
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes b;
    putTag(b, "RIFF");
    // The RIFF size covers "WAVE" and all chunks, not the 8-byte RIFF header.
    put32(b, std::uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

TEST_F(VorbisEncodeTest, HostileHeadersFailCleanlyWhereverThePartStands)
{
    // A LIST chunk declaring 0x7FFFFFF0 bytes, of which only 32 zero bytes follow.
    Bytes listPastTheEnd;
    putTag(listPastTheEnd, "LIST");
    put32(listPastTheEnd, 0x7FFFFFF0u);
    listPastTheEnd.resize(40, 0);
    Bytes garbage(3000);
    // xorshift32 from a fixed seed, so the garbage is the same on every run.
    std::uint32_t x = 2463534242u;
    for (auto& byte : garbage) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        byte = std::uint8_t(x);
    }
    const Bytes wholeFmt = riff({fmtChunk(3, 2, 32)});
    // 12 bytes of RIFF header and "WAVE" plus the 8-byte fmt header bring 27 to 7 bytes into the
    // fmt body.
    const Bytes cutInFmt(wholeFmt.begin(), wholeFmt.begin() + 27);  // 7 bytes into the fmt chunk
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"cut inside the fmt chunk", cutInFmt},
        {"a chunk length past the end", riff({fmtChunk(3, 2, 32), listPastTheEnd, dataChunk(800, 800)})},
        {"no data chunk", riff({fmtChunk(3, 2, 32)})},
        {"samples before the format", riff({dataChunk(800, 800), fmtChunk(3, 2, 32)})},
        {"16-bit PCM", riff({fmtChunk(1, 2, 16), dataChunk(800, 800)})},
        {"6 channels", riff({fmtChunk(3, 6, 32), dataChunk(2400, 2400)})},
        {"a rate of 0 Hz", riff({fmtChunk(3, 2, 32, 0), dataChunk(800, 800)})},
        {"a fmt chunk of 4 bytes", riff({Bytes{'f', 'm', 't', ' ', 4, 0, 0, 0, 3, 0, 2, 0}, dataChunk(800, 800)})},
        {"garbage", garbage},
        {"nothing", Bytes{}},
    };
    for (const Case& c : cases) {
        // Each hostile file is tried both before and after a valid part, so rejection must not
        // depend on its position.
        for (const bool first : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (first ? " as the first part" : " as the second part"));
            folder = QString::fromStdString(orvane::test::sound::freshFolder("vorbis-hostile"));
            const QString good = path(QStringLiteral("a.wav"));
            const QString hostile = path(QStringLiteral("b.wav"));
            writeFloatWav(good, tone(48000, 440.0, 48000, 2), 2, 48000);
            writeBytes(hostile, c.bytes);
            const QStringList files = first ? QStringList{hostile, good} : QStringList{good, hostile};
            const EncodeRun run = encode(files);
            expectFailedCleanly(run, files, {fileBytes(files[0]), fileBytes(files[1])});
            // The hostile input must still hold exactly the bytes written.
            EXPECT_EQ(fileBytes(hostile), c.bytes);
            expectNoOgg();
        }
    }
}

TEST_F(VorbisEncodeTest, AHeaderCutAnywhereFailsAndSamplesCutShortAreEncoded)
{
    // 4800 stereo float frames make 38400 sample bytes. Everything before them is the header.
    const QString whole = path(QStringLiteral("whole.wav"));
    writeFloatWav(whole, tone(4800, 440.0, 48000, 2), 2, 48000);
    const Bytes bytes = fileBytes(whole);
    const std::size_t header = bytes.size() - 4800 * 8;
    // Cuts move one byte at a time through the header, then in steps of 8003 bytes. Not a multiple
    // of 8, so the later cuts land mid-frame: header + 8003 keeps 1000 whole frames, header +
    // 16006 keeps 2000, and the loop stops before header + 24009.
    for (std::size_t cut = 0; cut < header + 8 * 3000; cut += cut < header ? 1 : 8 * 1000 + 3) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut);
        const QString wav = path(QStringLiteral("cut.wav"));
        writeBytes(wav, Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)));
        const EncodeRun run = encode({wav});
        ASSERT_FALSE(run.reports.empty());
        // Header cuts fail; a file whose samples stop early (a recording
        // that was never finished) keeps the whole frames it holds.
        EXPECT_EQ(run.last().status, cut <= header ? 3 : 2);
        if (run.last().status == 2) {
            EXPECT_LE(std::abs(long(decoded(run.encPath).size() / 2) - long((cut - header) / 8)), 2048L);
            // Removing the output keeps the next cut's name free and lets expectNoOgg pass.
            QFile::remove(run.encPath);
        }
        expectNoOgg();
    }
}

// ---------------------------------------------------------------- stop

TEST_F(VorbisEncodeTest, AThreadDestroyedMidRunReportsNothingMoreAndLeavesNoOgg)
{
    // Sixty seconds of tone, so the run is still in its first half when stopped.
    const QString wav = path(QStringLiteral("long.wav"));
    writeFloatWav(wav, tone(48000 * 60, 440.0, 48000, 2), 2, 48000);
    const Bytes before = fileBytes(wav);
    std::vector<AudioEncodeData> reports;
    QMutex mutex;
    std::atomic<bool> started{false};
    {
        VorbisEncodeThread thread;
        QObject::connect(
            &thread, &VorbisEncodeThread::encode_progress, &thread,
            [&](dj::AUDIOEnum, int, QVariant value) {
                {
                    QMutexLocker lock(&mutex);
                    reports.push_back(value.value<AudioEncodeData>());
                }
                // Holds the run until the destructor has asked it to stop.
                if (!started.exchange(true))
                    QThread::msleep(300);
            },
            Qt::DirectConnection);
        thread.init({wav}, 5, 48000, 2);
        thread.start();
        // The scope ends as soon as the first report arrives, and the thread is destroyed while
        // that report is still sleeping.
        while (!started)
            QThread::msleep(1);
    }
    QMutexLocker lock(&mutex);
    ASSERT_FALSE(reports.empty());
    // No report after the stop: neither success nor failure, and none past 50 percent.
    for (const AudioEncodeData& r : reports) {
        EXPECT_EQ(r.status, 1);
        EXPECT_LT(r.progress, 50.0f);
    }
    EXPECT_EQ(fileBytes(wav), before);
    expectNoOgg();
}

TEST_F(VorbisEncodeTest, AReusedThreadEncodesItsNewFilesAndWithoutFilesDoesNothing)
{
    VorbisEncodeThread thread;
    std::vector<int> statuses;
    QObject::connect(
        &thread, &VorbisEncodeThread::encode_progress, &thread,
        [&](dj::AUDIOEnum, int, QVariant value) { statuses.push_back(value.value<AudioEncodeData>().status); },
        Qt::DirectConnection);
    // Started with no files: no report and no output path.
    thread.start();
    thread.wait();
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(thread.getEncPath().isEmpty());
    for (const char* name : {"one.wav", "two.wav"}) {
        const QString wav = path(QString::fromLatin1(name));
        writeFloatWav(wav, tone(4800, 440.0, 48000, 1), 1, 48000);
        // Each round re-inits the same thread with one mono file. It must end in success with the
        // Ogg path named after that file.
        thread.init(wav, 5, 48000, 2);
        thread.start();
        thread.wait();
        EXPECT_EQ(thread.getEncPath(), VorbisEncodeThread::oggPathFor(wav));
        EXPECT_EQ(statuses.back(), 2);
    }
}

}  // namespace
}  // namespace orvane::test::audio::vorbis
