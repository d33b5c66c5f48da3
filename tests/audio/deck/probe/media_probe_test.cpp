// The file probe: length, bitrate and sample rate of real files (a WAV
// written here, an MP3 encoded by the ffmpeg command), the stream helpers on
// open streams, and what a file that is not audio leaves untouched.
#include "audio/deck/probe/media_probe.h"
#include "platform/sound/handle_owner.h"
#include "platform/sound/sound_file.h"
#include "platform/sound/wav_header.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

using namespace dj::audio;

// The temporary directory is removed with the fixture, so each test writes its files into a fresh
// place.
class MediaProbe : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir_.filePath(name); }

    // A 16-bit WAV of `frames` frames of a quiet tone.
    QString writeWav(const QString& name, int rate, int channels, qint64 frames) const
    {
        const snd::SampleFormat format{rate, channels, false};
        // The data size is frames × bytes per frame. The test below, for example, has 44100 mono
        // 2-byte frames, which gives 88,200 bytes.
        const std::uint64_t dataBytes = std::uint64_t(frames) * format.bytesPerFrame();
        const std::vector<unsigned char> header = snd::detail::wavHeader(format, dataBytes);
        QByteArray bytes(reinterpret_cast<const char*>(header.data()), qsizetype(header.size()));
        for (qint64 f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c) {
                // Every channel of a frame gets the same 440 Hz sample at amplitude 8000, rounded
                // to the nearest integer.
                const auto s = qint16(std::lrint(8000.0 * std::sin(2.0 * M_PI * 440.0 * double(f) / rate)));
                bytes.append(reinterpret_cast<const char*>(&s), 2);
            }
        // The QFile closes when the function returns, so the bytes are on disk before the probe
        // opens the path it gets back.
        QFile out(file(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    }

    QString encode(const QString& source, const QString& name, const QString& options) const
    {
        const QString target = file(name);
        // -y overwrites an existing target and -nostdin stops ffmpeg from waiting on input. The
        // paths are single-quoted so that spaces in the temporary path survive the shell.
        const QString command = QStringLiteral("ffmpeg -nostdin -hide_banner -loglevel error -y -i '%1' %2 '%3'")
                                    .arg(source, options, target);
        // A nonzero exit fails the test, but the target path is still returned.
        EXPECT_EQ(std::system(command.toUtf8().constData()), 0) << command.toStdString();
        return target;
    }

    static dj::AudioMediaInfo marked()
    {
        // Every field is set to 7, so any write by a failed probe shows up in the == comparison.
        dj::AudioMediaInfo info;
        info.length = 7.0;
        info.bitrate = 7.0;
        info.sampleRate = 7.0f;
        return info;
    }

    QTemporaryDir dir_;
};

TEST_F(MediaProbe, AWavFileGivesItsExactLengthRateAndBitrate)
{
    const QString wav = writeWav(QStringLiteral("tone.wav"), 22050, 1, 44100);
    dj::AudioMediaInfo info;
    ASSERT_TRUE(probe::updateMediaInfo(wav, &info));
    // 44100 frames at 22050 Hz make 2.0 s.
    EXPECT_DOUBLE_EQ(info.length, 2.0);
    EXPECT_FLOAT_EQ(info.sampleRate, 22050.0f);
    // Header and 88,200 bytes of samples over 2 s.
    const double size = double(QFileInfo(wav).size());
    // Bitrate is bytes × 8 / 1000 / seconds, rounded half up: over 2 s this is size / 250. The
    // samples alone give 352.8, so any file of 88,125 to 88,374 bytes rounds to 353.
    EXPECT_DOUBLE_EQ(info.bitrate, double(int(size / 250.0 + 0.5)));
    EXPECT_DOUBLE_EQ(info.bitrate, 353.0);
}

TEST_F(MediaProbe, AnMp3GivesItsEncodedRateAndBitrate)
{
    // This is a 3 s stereo source at 48 kHz, encoded at a constant 128 kbit/s.
    const QString wav = writeWav(QStringLiteral("source.wav"), 48000, 2, 48000 * 3);
    const QString mp3 = encode(wav, QStringLiteral("tone.mp3"), QStringLiteral("-c:a libmp3lame -b:a 128k"));
    dj::AudioMediaInfo info;
    ASSERT_TRUE(probe::updateMediaInfo(mp3, &info));
    // MP3 framing can pad or trim a few tens of milliseconds, hence the tolerance.
    EXPECT_NEAR(info.length, 3.0, 0.06);
    EXPECT_FLOAT_EQ(info.sampleRate, 48000.0f);
    EXPECT_NEAR(info.bitrate, 128.0, 4.0);
    EXPECT_EQ(info.bitrate, std::floor(info.bitrate));
}

TEST_F(MediaProbe, AFileThatIsNotAudioChangesNothing)
{
    QFile text(file(QStringLiteral("notes.mp3")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("these are not the frames you are looking for\n");
    text.close();
    // The inputs are a text file with an audio extension, a path that does not exist and an empty
    // path. Each must fail and leave every marked field at 7.
    for (const QString& path : {text.fileName(), file(QStringLiteral("missing.wav")), QString()}) {
        dj::AudioMediaInfo info = marked();
        EXPECT_FALSE(probe::updateMediaInfo(path, &info)) << path.toStdString();
        EXPECT_TRUE(info == marked()) << path.toStdString();
    }
    // A null info pointer is refused even for a readable WAV.
    EXPECT_FALSE(probe::updateMediaInfo(writeWav(QStringLiteral("fine.wav"), 44100, 2, 100), nullptr));
}

TEST_F(MediaProbe, TheStreamHelpersReadAnOpenStream)
{
    const QString wav = writeWav(QStringLiteral("open.wav"), 32000, 2, 16000);
    const snd::HandleOwner stream(
        snd::streamCreateFile(QFile::encodeName(wav).toStdString(), snd::kDecode | snd::kFloat | snd::kPrescan));
    ASSERT_TRUE(stream);
    // kFloat decodes to 4-byte samples, so the size is 16000 frames × 2 channels × 4 = 128,000
    // bytes, whatever the 16-bit file holds.
    EXPECT_DOUBLE_EQ(probe::getSize(stream.get()), 16000.0 * 2 * 4);  // float frames
    EXPECT_DOUBLE_EQ(probe::getLength(stream.get()), 0.5);
    EXPECT_DOUBLE_EQ(probe::getSamplerate(stream.get()), 32000.0);
    // Over 0.5 s the bitrate rule becomes size × 8 / 1000 / 0.5, which is size / 62.5.
    EXPECT_DOUBLE_EQ(probe::getBitrate(stream.get()), double(int(double(QFileInfo(wav).size()) / 62.5 + 0.5)));
}

TEST_F(MediaProbe, TheStreamHelpersGiveZeroForAnUnknownHandle)
{
    // No open call returned this handle, so every helper must answer 0 instead of failing.
    const snd::Handle unknown = 0x7fff0000;
    EXPECT_EQ(probe::getSize(unknown), 0.0);
    EXPECT_EQ(probe::getLength(unknown), 0.0);
    EXPECT_EQ(probe::getBitrate(unknown), 0.0);
    EXPECT_EQ(probe::getSamplerate(unknown), 0.0);
}

TEST(MediaProbeBitrate, FollowsTheRoundingRuleAndNeverDividesByZero)
{
    struct Case {
        double bytes;
        double seconds;
        int kbps;
    };
    // The cases follow bytes × 8 / 1000 / seconds, rounded half up: 250,124 bytes over 2 s gives
    // 1000.496, which becomes 1000. Zero, negative or NaN seconds give 0, and 1e12 bytes over 1e-9
    // s (8e18) saturates at the largest int.
    const Case cases[] = {
        {250000.0, 2.0, 1000},
        {250124.0, 2.0, 1000},  // 1000.496 rounds down
        {250125.0, 2.0, 1001},  // 1000.5 rounds up
        {44.0, 0.0, 0},         // an empty stream: length 0
        {0.0, 0.0, 0},
        {1000.0, -1.0, 0},
        {1000.0, std::numeric_limits<double>::quiet_NaN(), 0},
        {1e12, 1e-9, std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(probe::bitrateKbps(c.bytes, c.seconds), c.kbps) << c.bytes << " bytes, " << c.seconds << " s";
}

} // namespace
