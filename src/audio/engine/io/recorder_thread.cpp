#include "audio/engine/io/recorder_thread.h"

#include "audio/engine/io/audio_mixer.h"
#include "audio/engine/io/recording_file_names.h"
#include "audio/engine/types/audio_record.h"
#include "audio/engine/types/error_line.h"
#include "platform/sound/sound_encode.h"
#include "platform/sound/sound_mixer.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>

#include <algorithm>

namespace dj::audio {

namespace {

constexpr int kRecordingPriority = 92;
constexpr std::uint32_t kSplitReadBytes = 8192;
constexpr unsigned long kRoundMs = 2;
// The volume is applied on a copy of at most this many samples on the stack.
constexpr std::size_t kChunkSamples = 1024;

std::atomic<BassRecordThread::Clock> g_clock{nullptr};

QDateTime now()
{
    const BassRecordThread::Clock clock = g_clock.load();
    return clock ? clock() : QDateTime::currentDateTime();
}

}  // namespace

BassRecordThread::BassRecordThread() : m_transfer(new float[kTransferFloats]), m_discard(kSplitReadBytes) {}

BassRecordThread::~BassRecordThread()
{
    stopThread();
    wait();
}

void BassRecordThread::setClock(Clock clock) { g_clock.store(clock); }

void BassRecordThread::startThread(AudioMixer* mixer, const MasterRecordingSettings& settings)
{
    if (isRunning() || !mixer)
        return;
    m_settings = settings;
    m_encoder = 0;
    m_fileCounter = 0;
    m_failed = false;
    m_overflow.store(false);
    m_stop.store(false);
    m_paused.store(false, std::memory_order_release);
    while (m_ring.pop(m_transfer.get(), kTransferFloats) > 0) {}
    {
        QMutexLocker lock(&m_filesMutex);
        m_recordedFiles.clear();
    }
    // Ended with a message: a recording that ran on without its streams would look live and write nothing.
    if (!makeStreams(mixer))
        fail(tr("Recording Error: the recording could not be written! Recording stopped!"));
    else
        switchToNewFile();
    m_accepting.store(!m_failed, std::memory_order_release);
    start(QThread::InheritPriority);
}

int BassRecordThread::stopThread()
{
    m_accepting.store(false, std::memory_order_release);
    if (!isRunning())
        return 1;
    m_stop.store(true);
    wait();
    m_fileCounter = 0;
    return 0;
}

bool BassRecordThread::makeStreams(AudioMixer* mixer)
{
    snd::ChannelInfo info;
    if (!snd::channelGetInfo(mixer->stream(), info) || info.channels < 1) {
        PrintBassError(QStringLiteral("startThread"), QStringLiteral("BassRecordThread"), 0);
        return false;
    }
    snd::deviceSet(snd::kNoSoundDevice);
    m_mixerChannels = info.channels;
    m_push = snd::streamCreatePush(info.rate, info.channels, snd::kDecode | snd::kFloat);
    const AudioElement& route = mixer->route();
    const int first = qBound(0, route.channel, info.channels - 1);
    const bool stereo = !route.mono && first + 1 < info.channels;
    const int stereoMap[] = {first, first + 1, -1};
    const int monoMap[] = {first, -1};
    m_recordChannels = stereo ? 2 : 1;
    if (m_push)
        m_split = snd::splitCreate(m_push, snd::kDecode | snd::kFloat, stereo ? stereoMap : monoMap);
    if (!m_push || !m_split) {
        PrintBassError(QStringLiteral("startThread"), QStringLiteral("BassRecordThread"), 0);
        releaseStreams();
        return false;
    }
    return true;
}

void BassRecordThread::releaseStreams()
{
    if (m_split)
        snd::streamFree(m_split);
    if (m_push)
        snd::streamFree(m_push);
    m_split = 0;
    m_push = 0;
}

int BassRecordThread::insert_item(const float* samples, std::uint32_t bytes, float volume)
{
    if (!samples || bytes < sizeof(float))
        return -1;
    const std::size_t floats = bytes / sizeof(float);
    // Only this thread pushes: the space seen now can only grow meanwhile.
    // After a dropped block nothing more is taken: the ring then holds only
    // the data before the gap, which the loop writes before it stops. A block
    // is taken only while the ring keeps room to spare after it.
    if (m_ring.capacity() - m_ring.available() <= floats) {
        m_accepting.store(false, std::memory_order_release);
        m_overflow.store(true, std::memory_order_release);
        return -3;
    }
    if (volume == 1.0f) {
        m_ring.push(samples, floats);
        return 0;
    }
    float chunk[kChunkSamples];
    for (std::size_t at = 0; at < floats; at += kChunkSamples) {
        const std::size_t n = std::min<std::size_t>(kChunkSamples, floats - at);
        for (std::size_t i = 0; i < n; ++i)
            chunk[i] = samples[at + i] * volume;
        m_ring.push(chunk, n);
    }
    return 0;
}

QStringList BassRecordThread::getRecordedFiles() const
{
    QMutexLocker lock(&m_filesMutex);
    return m_recordedFiles;
}

void BassRecordThread::run()
{
    qDebug() << "BassDSPThread  " << this << "start!";
    while (!m_failed && !m_stop.load()) {
        QThread::msleep(kRoundMs);
        roundUnlessStopped();
    }
    // The last round takes what was mixed up to the stop, stopped or not.
    QMutexLocker lock(&m_roundMutex);
    if (!m_failed)
        round();
    stopEncoder();
    releaseStreams();
}

void BassRecordThread::roundUnlessStopped()
{
    QMutexLocker lock(&m_roundMutex);
    if (!m_paused.load(std::memory_order_acquire))
        round();
}

void BassRecordThread::stop()
{
    m_paused.store(true, std::memory_order_release);
    // A round that began before the flag was set ends first.
    QMutexLocker lock(&m_roundMutex);
}

void BassRecordThread::delete_item()
{
    QMutexLocker lock(&m_roundMutex);
    while (m_ring.pop(m_transfer.get(), kTransferFloats) > 0) {}
}

bool BassRecordThread::round()
{
    const bool overflow = m_overflow.load(std::memory_order_acquire);
    if (!encoderHealthy())
        return false;
    if (!remove_item(m_ring.available()))
        return false;
    if (overflow)
        fail(tr("Recording Error: recording speed too high! Recording stopped!"));
    return !overflow;
}

bool BassRecordThread::encoderHealthy()
{
    if (m_failed)
        return false;
    // Ended with a message: a recording that ran on past a dropping or dead encoder would look live with audio missing.
    if (m_encoder && snd::encoderGetCount(m_encoder, snd::EncoderCount::Dropped) > 0) {
        fail(tr("Recording Error: recording speed too high! Recording stopped!"));
        return false;
    }
    if (m_encoder && snd::encoderGetState(m_encoder) == snd::EncoderState::Dead) {
        fail(m_settings.format == 1 ? tr("Recording Error: the encoder stopped! Recording stopped!")
                                    : tr("Recording Error: the recording could not be written! Recording stopped!"));
        return false;
    }
    return true;
}

// A backlog larger than a part of a file goes in pieces, so that the split
// check sees every piece and no file grows past its size by more than a piece.
bool BassRecordThread::remove_item(std::size_t floats)
{
    const std::size_t channels = std::size_t(m_mixerChannels);
    floats -= floats % channels;
    const double frameBytes = double(m_recordChannels) * sizeof(float);
    const double quarterFrames = m_settings.splitBytes / frameBytes / 4.0;
    const std::size_t piece = quarterFrames >= 1.0 && quarterFrames * double(channels) < double(floats)
                                  ? std::size_t(quarterFrames) * channels
                                  : std::max(channels, floats);
    while (floats > 0) {
        const std::size_t taken = std::min(piece, floats);
        if (!removePiece(taken))
            return false;
        floats -= taken;
    }
    return true;
}

bool BassRecordThread::removePiece(std::size_t floats)
{
    if (m_encoder) {
        const std::int64_t fed = snd::encoderGetCount(m_encoder, snd::EncoderCount::Fed);
        const std::int64_t queued = snd::encoderGetCount(m_encoder, snd::EncoderCount::Queued);
        const double incoming = double(floats / std::size_t(m_mixerChannels)) * m_recordChannels * sizeof(float);
        if (fed + queued > 0 && double(fed + queued) + incoming > m_settings.splitBytes) {
            stopEncoder();
            if (m_failed)
                return false;
            ++m_fileCounter;
            if (!switchToNewFile())
                return false;
        }
    }
    feed(floats);
    return true;
}

void BassRecordThread::feed(std::size_t floats)
{
    while (floats > 0) {
        const std::size_t taken = m_ring.pop(m_transfer.get(), std::min(floats, kTransferFloats));
        if (taken == 0)
            break;
        floats -= taken;
        if (snd::streamPutData(m_push, m_transfer.get(), std::uint32_t(taken * sizeof(float))) < 0)
            PrintBassError(QStringLiteral("remove_item"), QStringLiteral("BassRecordThread"), 0);
        // Reading the split stream drives the data through the encoder.
        while (snd::channelGetData(m_split, m_discard.data(), kSplitReadBytes) > 0) {}
    }
}

bool BassRecordThread::switchToNewFile()
{
    if (!QDir(m_settings.folder).exists()) {
        fail(tr("Recording Error: destination folder not valid!"));
        return false;
    }
    const QString path = masterRecordingPath(m_settings.folder, m_settings.fileName, m_fileCounter, now());
    // Only a file that was written is listed: an encoder that could not
    // start leaves nothing to save (and no empty file behind).
    if (!startEncoder(path)) {
        const QFileInfo made(path);
        if (made.isFile() && made.size() == 0)
            QFile::remove(path);
        return false;
    }
    {
        QMutexLocker lock(&m_filesMutex);
        m_recordedFiles.append(path);
    }
    if (m_fileCounter == 0) {
        qDebug() << "EMIT encodeStart" << true;
        emit send_audio_property_changed(AUDIO_record, 0, QVariant::fromValue(AudioRecord{path, 1}));
    }
    return true;
}

bool BassRecordThread::startEncoder(const QString& path)
{
    if (m_settings.format == 1) {
        if (m_settings.encoder.isEmpty()) {
            qDebug() << "Encoder plugin not set";
            fail(tr("Recording Error: Encoder plugin not set!"));
            return false;
        }
        if (!QFileInfo(m_settings.encoder).isFile()) {
            fail(tr("Recording Error: Encoder plugin is not correctly set!"));
            return false;
        }
        // The file exists with its permissions before the encoder opens it.
        createRecordingFile(path);
        const std::vector<std::string> arguments{"-b", m_settings.bitrate.toStdString(), "-",
                                                 QFile::encodeName(path).toStdString()};
        m_encoder = snd::encoderStartCommand(m_split, QFile::encodeName(m_settings.encoder).toStdString(), arguments,
                                             snd::kEncodeQueue);
    } else {
        m_encoder = snd::encoderStartWav(m_split, QFile::encodeName(path).toStdString(), snd::kEncodeQueue);
    }
    // Ended with a message: a recording that ran on without an encoder would look live and write nothing.
    if (!m_encoder) {
        PrintBassError(QStringLiteral("switchToNewFile"), QStringLiteral("BassRecordThread"), 318);
        fail(m_settings.format == 1 ? tr("Recording Error: the encoder stopped! Recording stopped!")
                                    : tr("Recording Error: the recording could not be written! Recording stopped!"));
        return false;
    }
    setRecordingPermissions(path);
    return true;
}

// Lets the encoder write everything it queued; a failure that shows only
// now (the program exited with an error) is reported.
void BassRecordThread::stopEncoder()
{
    if (!m_encoder)
        return;
    const bool dead = snd::encoderGetState(m_encoder) == snd::EncoderState::Dead;
    const bool finished = snd::encoderStop(m_encoder, true);
    m_encoder = 0;
    if (!finished && !dead)
        fail(m_settings.format == 1 ? tr("Recording Error: the encoder stopped! Recording stopped!")
                                    : tr("Recording Error: the recording could not be written! Recording stopped!"));
}

// Reported once per recording; the loop then ends.
void BassRecordThread::fail(const QString& text)
{
    m_accepting.store(false, std::memory_order_release);
    if (m_failed)
        return;
    m_failed = true;
    const UIDJError error{DJERROR_recording, text, kRecordingPriority, 0};
    emit recorder_property_changed(DJERROR_recording, 0, QVariant::fromValue(error));
}

}  // namespace dj::audio

#include "moc_recorder_thread.cpp"
