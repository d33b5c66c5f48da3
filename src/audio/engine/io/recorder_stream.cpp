/*
 * Drives master recording, its later Ogg compression, and short sample recordings into deck slots.
 * encodeStart installs EncodingDSP on the master mixer's stream, which hands each block and the
 * current volume to BassRecordThread. encodeStop or the thread's end leads to finishRecording,
 * which runs once per recording and tells the UI whether a file was written. encodeVorbisStart
 * hands the recorded WAV files to a VorbisEncodeThread whose progress and end are relayed back,
 * while recordSampleStart and recordSampleStop run a WAV encoder on a deck channel and load the
 * result into its slot.
 */
#include "audio/engine/io/recorder_stream.h"

#include "app/base/app_settings.h"
#include "app/base/folders.h"
#include "app/base/settings_manager.h"
#include "audio/engine/io/audio_mixer.h"
#include "audio/engine/io/recorder_thread.h"
#include "audio/engine/io/recording_file_names.h"
#include "audio/engine/io/recording_sample_slot.h"
#include "audio/engine/io/vorbis_encode_thread.h"
#include "audio/engine/types/audio_record.h"
#include "audio/engine/types/encode_data.h"
#include "audio/engine/types/error_line.h"
#include "platform/sound/sound_encode.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtGlobal>

namespace dj::audio {

namespace {

// Used when the settings give no positive file size; readRecordingSettings converts it to bytes by
// multiplying by 1024.
constexpr double kDefaultSplitKilobytes = 4194303.0;
// The AudioEncodeData status that marks a completed compression run.
constexpr int kEncodeStatusFinished = 2;
constexpr int kRefusalPriority = 20;

QString storedAudioSetting(const QString& key)
{
    return settings_manager::instance()->get_property(SETTINGS_audio, key);
}

// The settings of a new recording; stores the file name with its extension.
MasterRecordingSettings readRecordingSettings()
{
    const cfg_record record = dj::global_settings.record.get();
    MasterRecordingSettings settings;
    settings.folder = record.directory;
    settings.format = record.format;
    settings.fileName = recordingFileNameForFormat(record.filename, record.format);
    // Writes the extended name back to the settings store, so reading the settings has a side
    // effect.
    settings_manager::instance()->set_property(SETTINGS_audio, QStringLiteral("record-filename"), settings.fileName);
    settings.encoder = storedAudioSetting(QStringLiteral("record-encoder"));
    settings.bitrate = storedAudioSetting(QStringLiteral("record-bitrate"));
    if (settings.bitrate.isEmpty())
        settings.bitrate = QStringLiteral("128");
    // Example: a file_size of 2048 gives splitBytes of 2048 * 1024 = 2097152.
    const double kilobytes = record.file_size > 0.0 ? record.file_size : kDefaultSplitKilobytes;
    settings.splitBytes = kilobytes * 1024.0;
    return settings;
}

}  // namespace

void EncodingDSP(snd::Handle dsp, snd::Handle channel, float* buffer, std::uint32_t length, void* user)
{
    Q_UNUSED(dsp);
    Q_UNUSED(channel);
    auto* recorder = static_cast<BassRecordStream*>(user);
    // Blocks reach the thread only while it accepts them; the volume is read relaxed because no
    // other data is tied to it.
    if (!recorder || !buffer || length == 0 || !recorder->m_thread->isAccepting())
        return;
    recorder->m_thread->insert_item(buffer, length, recorder->m_recordingVolume.load(std::memory_order_relaxed));
}

BassRecordStream::BassRecordStream() : m_thread(std::make_unique<BassRecordThread>())
{
    connect(m_thread.get(), &BassRecordThread::recorder_property_changed, this,
            &BassRecordStream::recorder_property_changed);
    connect(m_thread.get(), &BassRecordThread::send_audio_property_changed, this,
            &BassRecordStream::send_audio_property_changed);
    connect(m_thread.get(), &QThread::finished, this, &BassRecordStream::received_recorder_thread_finished);
}

BassRecordStream::~BassRecordStream()
{
    // The DSP is removed first, so no more blocks reach the thread while it stops.
    removeDsp();
    m_thread->stopThread();
    m_vorbis.reset();
}

void BassRecordStream::SetMixer(AudioMixer* mixer) { m_mixer = mixer; }

bool BassRecordStream::encodeStart()
{
    // A start while already recording, or a start without a mixer, is refused.
    if (m_thread->isRunning() || !m_mixer)
        return false;
    // A recording that ended by itself is closed first, should its notice
    // not have arrived yet.
    finishRecording();
    removeDsp();
    const MasterRecordingSettings settings = readRecordingSettings();
    installDsp();
    // Set before the thread starts, so that either the thread's finished signal or encodeStop will
    // close this recording.
    m_finishPending = true;
    m_thread->startThread(m_mixer, settings);
    return true;
}

bool BassRecordStream::encodeStop()
{
    if (m_thread->isRunning())
        m_thread->stopThread();
    finishRecording();
    return true;
}

void BassRecordStream::close()
{
    encodeStop();
    removeDsp();
}

void BassRecordStream::received_recorder_thread_finished()
{
    // A finished signal that arrives after a new recording has started the thread again is
    // ignored.
    if (!m_thread->isRunning())
        finishRecording();
}

// Once per recording, after its thread has ended.
void BassRecordStream::finishRecording()
{
    if (!m_finishPending)
        return;
    m_finishPending = false;
    removeDsp();
    qDebug() << "EMIT encodeStop" << false;
    emit send_audio_property_changed(AUDIO_record, 0, QVariant::fromValue(AudioRecord{QString(), 0}));
    qDebug() << "BassDSPThread  " << m_thread.get() << "stopped!";
    // A recording that never opened a file leaves nothing to save: no
    // question, only a note that says so.
    if (!m_thread->getRecordedFiles().isEmpty()) {
        emit send_audio_property_changed(AUDIO_record_stopped, 0, 0);
        return;
    }
    const QString text = tr("The recording wrote no file: there is nothing to save.");
    emit recorder_property_changed(DJERROR_message, 0,
                                   QVariant::fromValue(UIDJError{DJERROR_message, text, kRefusalPriority, 0}));
}

void BassRecordStream::installDsp()
{
    // The stream is remembered so removeDsp detaches the DSP from the same stream it was installed
    // on.
    m_dspStream = m_mixer->stream();
    m_dsp = snd::channelSetDSP(m_dspStream, EncodingDSP, this, kDspPriority);
    if (!m_dsp)
        PrintBassError(QStringLiteral("encodeStart"), QStringLiteral("bassrecordstream"), 0);
}

void BassRecordStream::removeDsp()
{
    if (m_dsp)
        snd::channelRemoveDSP(m_dspStream, m_dsp);
    m_dsp = 0;
    m_dspStream = 0;
}

// Stops any recording and re-attaches the DSP to m_mixer (the argument is ignored); with the
// thread stopped, the isAccepting check drops the DSP's blocks.
snd::Handle BassRecordStream::OpenEncoder(AudioMixer* mixer)
{
    Q_UNUSED(mixer);
    removeDsp();
    encodeStop();
    if (m_mixer)
        installDsp();
    return m_dsp;
}

bool BassRecordStream::isThreadRunning() const { return m_thread->isRunning(); }

QStringList BassRecordStream::recordedFiles() const { return m_thread->getRecordedFiles(); }

bool BassRecordStream::removeRecordedFiles()
{
    // The files of a running recording are kept.
    if (m_thread->isRunning())
        return false;
    bool removed = false;
    for (const QString& file : m_thread->getRecordedFiles())
        removed = QFile::remove(file) || removed;
    return removed;
}

bool BassRecordStream::removeEncodedFiles()
{
    bool removed = false;
    for (const QString& file : std::as_const(m_encodedFiles))
        removed = QFile::remove(file) || removed;
    m_encodedFiles.clear();
    return removed;
}

int BassRecordStream::encodeVorbisStart(bool share)
{
    const QStringList files = m_thread->getRecordedFiles();
    // Returns 0 in every case; the outcome is reported through signals.
    if (files.isEmpty())
        return 0;
    // The files are on disk: no master mixer is needed (a device change may have closed it), and a refusal is said.
    if (m_thread->isRunning() || m_encodePending || (m_vorbis && m_vorbis->isRunning())) {
        const QString text =
            tr("The recording cannot be compressed now and was kept as WAV files in %1.")
                .arg(QDir::toNativeSeparators(QFileInfo(files.first()).absolutePath()));
        emit recorder_property_changed(DJERROR_message, 0,
                                       QVariant::fromValue(UIDJError{DJERROR_message, text, kRefusalPriority, 0}));
        return 0;
    }
    // The encoder thread is created once and then reused together with its connections.
    if (!m_vorbis) {
        m_vorbis = std::make_unique<VorbisEncodeThread>();
        connect(m_vorbis.get(), &VorbisEncodeThread::encode_progress, this,
                &BassRecordStream::received_encode_progress);
        connect(m_vorbis.get(), &QThread::finished, this, &BassRecordStream::received_vorbis_thread_finished);
    }
    m_shareRequested = share;
    // State read by received_vorbis_thread_finished: the share choice, that a run is under way,
    // and whether it reached its finished status.
    m_encodePending = true;
    m_encodeFinished = false;
    m_encodedFiles = files;
    // The output is always two channels at the settings' sample rate.
    m_vorbis->init(files, unsigned(dj::global_settings.record.get().quality),
                   dj::global_settings.sound_params.get().sample_rate, 2);
    m_vorbis->start(QThread::LowestPriority);
    return 0;
}

void BassRecordStream::received_encode_progress(dj::AUDIOEnum property, int channel, QVariant value)
{
    if (value.value<AudioEncodeData>().status == kEncodeStatusFinished)
        m_encodeFinished = true;
    emit send_audio_property_changed(property, channel, value);
}

void BassRecordStream::received_vorbis_thread_finished()
{
    qDebug() << "ogg encoding finished";
    qDebug() << "VorbisEncodeThread  " << m_vorbis.get() << "stopped!";
    // Only a complete Ogg file becomes the last file and is offered for sharing.
    const bool finished = m_encodeFinished;
    const bool share = m_shareRequested && finished;
    m_shareRequested = false;
    m_encodeFinished = false;
    m_encodePending = false;
    if (!finished)
        return;
    m_lastFile = m_vorbis->getEncPath();
    if (share)
        emit send_audio_property_changed(AUDIO_encode_finished, 0, m_lastFile);
}

bool BassRecordStream::recordSampleStart(RecordingSampleSlot* slot, snd::Handle channel)
{
    // A slot that is already recording is refused.
    if (!slot || slot->recordEncoder())
        return false;
    if (slot->isLoaded())
        slot->stop();
    // The slot's previous recording file is deleted before a new one is named.
    if (!slot->recordedFile().isEmpty())
        QFile::remove(slot->recordedFile());
    const QString file =
        sampleRecordingPath(dj::global_settings.record.get().directory, QDateTime::currentSecsSinceEpoch());
    slot->setRecordedFile(file);
    m_lastFile = file;
    const snd::Handle encoder = snd::encoderStartWav(channel, QFile::encodeName(file).toStdString(), snd::kEncodeQueue);
    slot->setRecordEncoder(encoder);
    timerStart(slot);
    if (!encoder) {
        PrintBassError(QStringLiteral("recordSampleStart"), QStringLiteral("bassrecordstream"), 379);
        return false;
    }
    setRecordingPermissions(file);
    return true;
}

bool BassRecordStream::recordSampleStop(RecordingSampleSlot* slot, bool discard)
{
    if (!slot || !slot->recordEncoder())
        return true;
    timerStop(slot);
    // Drained: the last blocks read from the deck reach the file.
    const bool finished = snd::encoderStop(slot->recordEncoder(), true);
    // The handle is cleared whatever the stop returned, so a second stop returns true at once.
    slot->setRecordEncoder(0);
    const QString file = slot->recordedFile();
    // Discarding deletes the file and forgets its name; keeping it passes the file to the library
    // adder, when one is set, and loads it into the slot.
    if (discard) {
        if (!file.isEmpty())
            QFile::remove(file);
        slot->setRecordedFile(QString());
    } else if (!file.isEmpty()) {
        if (m_libraryAdder)
            m_libraryAdder(file);
        slot->open(file, true);
    }
    // A slot no longer names a recording it keeps as its temporary file.
    m_lastFile = discard ? QString() : file;
    return finished;
}

// The signals reach the one slot through a connection made for one emission.
void BassRecordStream::timerStart(RecordingSampleSlot* slot)
{
    const QMetaObject::Connection connection =
        connect(this, SIGNAL(send_timer_start(int, int)), slot->timerReceiver(), SLOT(received_timer_start(int, int)));
    emit send_timer_start(slot->deckNumber(), kSampleRecordMs);
    // Disconnected after the one emission, so later timer signals reach only the slot they are
    // meant for.
    disconnect(connection);
}

void BassRecordStream::timerStop(RecordingSampleSlot* slot)
{
    const QMetaObject::Connection connection =
        connect(this, SIGNAL(send_timer_stop(int)), slot->timerReceiver(), SLOT(received_timer_stop(int)));
    emit send_timer_stop(slot->deckNumber());
    disconnect(connection);
}

float BassRecordStream::getRecordingVolume() const { return m_recordingVolume.load(std::memory_order_relaxed); }

void BassRecordStream::setRecordingVolume(float volume)
{
    // Clamped to 0..1: 1.5 is stored as 1.0, and -0.2 as 0.0.
    m_recordingVolume.store(qBound(0.0f, volume, 1.0f), std::memory_order_relaxed);
}

}  // namespace dj::audio

#include "moc_recorder_stream.cpp"
