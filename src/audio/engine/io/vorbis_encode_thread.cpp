/*
 * Runs on its own thread to turn a list of 32-bit float WAV files into one Ogg Vorbis file. run
 * sums the file sizes, opens the first file with WavFloatReader to fix the rate, then encodeFiles
 * feeds each file through encodeOneFile into an OggVorbisFile writing the .part file, which is
 * renamed to a free name only after it is finished. Progress, failure and completion leave through
 * encode_progress. m_mutex guards only the stop flag and the output path, which other threads
 * touch; the other members are used by the running thread. The files come from a constructor or
 * init before start, and run copies them once.
 */
#include "audio/engine/io/vorbis_encode_thread.h"

#include "audio/engine/io/ogg_vorbis_file.h"
#include "audio/engine/io/wav_float_reader.h"
#include "audio/engine/types/encode_data.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>
#include <QtCore/QRandomGenerator>

#include <array>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>

namespace dj::audio {

namespace {

// 4096 bytes hold 1024 floats per read: 512 stereo or 1024 mono frames.
constexpr int kReadBytes = 4096;
constexpr int kErrorKindEncoding = 11;
constexpr int kErrorPriority = 50;
constexpr int kStatusRunning = 1;
constexpr int kStatusFinished = 2;
constexpr int kStatusFailed = 3;

// "<name>.ogg", or "<name>_<n>.ogg" with the smallest n >= 1 that is free.
QString candidateName(const QString& target, int n)
{
    if (n == 0)
        return target;
    // Example: target /rec/set.ogg with n 2 cuts the four characters ".ogg" and gives
    // /rec/set_2.ogg.
    return target.left(target.size() - 4) + QStringLiteral("_%1.ogg").arg(n);
}

// Gives the finished file its final name without replacing any file; the
// name taken, empty on failure.
QString moveToFreeName(const QString& part, const QString& target)
{
    const QByteArray from = QFile::encodeName(part);
    // Up to 10000 names are tried, the plain name first; an error other than a taken name or an
    // unsupported no-replace rename ends the search empty.
    for (int n = 0; n < 10000; ++n) {
        const QString name = candidateName(target, n);
        const QByteArray to = QFile::encodeName(name);
        // RENAME_NOREPLACE makes the free check and the rename one step, so a file created
        // meanwhile is not replaced.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return name;
        // Name taken: try the next n.
        if (errno == EEXIST)
            continue;
        // A file system without the no-replace rename.
        if ((errno == EINVAL || errno == ENOSYS) && !QFileInfo::exists(name)
            && std::rename(from.constData(), to.constData()) == 0)
            return name;
        // Any error other than EINVAL or ENOSYS here gives up.
        if (errno != EINVAL && errno != ENOSYS)
            return QString();
    }
    return QString();
}

}  // namespace

VorbisEncodeThread::VorbisEncodeThread() = default;

VorbisEncodeThread::VorbisEncodeThread(const QString& file, unsigned int quality)
    : VorbisEncodeThread(QStringList{file}, quality)
{}

VorbisEncodeThread::VorbisEncodeThread(const QStringList& files, unsigned int quality)
    : m_quality(quality), m_files(files)
{}

// Stops and joins the run, so the object is not destroyed while run still uses its members.
VorbisEncodeThread::~VorbisEncodeThread() { stop(); }

void VorbisEncodeThread::init(const QStringList& files, unsigned int quality, int rate, int channels)
{
    m_files = files;
    m_quality = quality;
    m_rate = rate;
    m_channels = channels;
    // A stop asked before the run begins (the thread being destroyed) holds.
    QMutexLocker lock(&m_mutex);
    m_stop = false;
}

void VorbisEncodeThread::init(const QString& file, unsigned int quality, int rate, int channels)
{
    init(QStringList{file}, quality, rate, channels);
}

void VorbisEncodeThread::stop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
    }
    // run checks the flag before each read, so a stop during the size pass or the final finish
    // waits for those to end.
    wait();
}

QString VorbisEncodeThread::getEncPath()
{
    QMutexLocker lock(&m_mutex);
    return m_outputPath;
}

QString VorbisEncodeThread::oggPathFor(const QString& firstInput)
{
    const QFileInfo info(firstInput);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // Example: /rec/set.wav gives /rec/set.ogg, /rec/a.b.wav gives /rec/a.b.ogg, and /rec/.hidden
    // (dot at 0) gives /rec/.hidden.ogg.
    const QString base = dot > 0 ? name.left(dot) : name;
    return info.dir().filePath(base + QStringLiteral(".ogg"));
}

bool VorbisEncodeThread::stopRequested()
{
    QMutexLocker lock(&m_mutex);
    return m_stop;
}

void VorbisEncodeThread::run()
{
    {
        QMutexLocker lock(&m_mutex);
        // Cleared at the start so getEncPath is empty during a run and after a run that made no
        // file.
        m_outputPath.clear();
    }
    m_error = false;
    m_lastPercent = 0.0f;
    m_framesEncoded = 0;
    // A copy, so an init during the run does not change the files being read.
    const QStringList files = m_files;
    if (files.isEmpty())
        return;
    const QString target = oggPathFor(files.first());
    QString error;
    const std::uint64_t total = totalBytes(files, &error);
    WavFloatReader reader;
    // Zero total means totalBytes set `error`; otherwise the first file's header decides. Either
    // way one failure report, before any .part file exists.
    if (total == 0 || !reader.open(files.first())) {
        reportFailure(target, total == 0 ? error : reader.error());
        return;
    }
    // Encoding goes to a .part file beside the target, so the final name only ever names a
    // complete file.
    const QString part = target + QStringLiteral(".part");
    Outcome outcome = Outcome::Failed;
    {
        OggVorbisFile ogg;
        // The rate is the first WAV file's, not m_rate; quality divides as a double, so 5 becomes
        // 0.5.
        if (!ogg.begin(part, m_channels, reader.rate(), float(m_quality / 10.0), int(QRandomGenerator::global()->generate())))
            error = ogg.error();
        else
            outcome = encodeFiles(ogg, reader, files, total, target, &error);
    }
    // Only a finished encode is renamed; a failed rename, like a stopped or failed encode, leaves
    // the .part file to be removed.
    const QString finalPath = outcome == Outcome::Finished ? moveToFreeName(part, target) : QString();
    if (finalPath.isEmpty())
        QFile::remove(part);
    // A stop removes the partial file and reports nothing.
    if (outcome == Outcome::Stopped)
        return;
    // A complete encode that could take no name is reported as a failure with this reason.
    if (outcome == Outcome::Finished && finalPath.isEmpty())
        error = tr("%1 cannot be given its name.").arg(target);
    if (finalPath.isEmpty()) {
        reportFailure(target, error);
        return;
    }
    {
        // Stored under the mutex before the finished report, so a receiver calling getEncPath sees
        // it.
        QMutexLocker lock(&m_mutex);
        m_outputPath = finalPath;
    }
    reportFinished(finalPath);
}

// The sizes of all input files added; 0 with `error` set when one cannot be
// opened (or all are empty).
std::uint64_t VorbisEncodeThread::totalBytes(const QStringList& files, QString* error) const
{
    std::uint64_t total = 0;
    for (const QString& file : files) {
        std::FILE* f = std::fopen(QFile::encodeName(file).constData(), "rb");
        // Seeking to the end gives the size through ftello; a file that opens but cannot seek
        // counts as unopenable.
        if (!f || fseeko(f, 0, SEEK_END) != 0) {
            if (f)
                std::fclose(f);
            *error = tr("%1 cannot be opened.").arg(file);
            return 0;
        }
        total += std::uint64_t(ftello(f));
        std::fclose(f);
    }
    // Example: two files of 0 bytes sum to 0 and give this message, naming no file.
    if (total == 0)
        *error = tr("The recording is empty.");
    return total;
}

// The files in order into the Ogg file, which is finished when all were read.
VorbisEncodeThread::Outcome VorbisEncodeThread::encodeFiles(OggVorbisFile& ogg, WavFloatReader& reader,
                                                            const QStringList& files, std::uint64_t total,
                                                            const QString& target, QString* error)
{
    // Every later file must have the first file's rate, since the whole file is encoded at one
    // rate.
    const int rate = reader.rate();
    std::uint64_t done = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        // The first file is already open from run, so only later files are opened here.
        if (i > 0 && !reader.open(files[i])) {
            *error = reader.error();
            return Outcome::Failed;
        }
        if (reader.rate() != rate) {
            *error = tr("%1 has the sample rate %2 Hz, the recording %3 Hz.").arg(files[i]).arg(reader.rate()).arg(rate);
            return Outcome::Failed;
        }
        // done holds the bytes of all earlier files, so progress runs across the whole list.
        const Outcome outcome = encodeOneFile(ogg, reader, done, total, target, error);
        if (outcome != Outcome::Finished)
            return outcome;
        // bytesConsumed includes the header, matching the file sizes summed into total.
        done += reader.bytesConsumed();
        reader.close();
    }
    // Valid files holding only headers arrive here with nothing encoded.
    if (m_framesEncoded == 0) {
        *error = tr("The recording holds no samples.");
        return Outcome::Failed;
    }
    // finish runs only after all files; its failure makes run remove the .part file.
    if (!ogg.finish()) {
        *error = ogg.error();
        return Outcome::Failed;
    }
    return Outcome::Finished;
}

VorbisEncodeThread::Outcome VorbisEncodeThread::encodeOneFile(OggVorbisFile& ogg, WavFloatReader& reader,
                                                              std::uint64_t done, std::uint64_t total,
                                                              const QString& target, QString* error)
{
    std::array<float, kReadBytes / sizeof(float)> samples{};
    // Example: stereo reads 512 frames at a time, mono 1024.
    const long framesPerRead = long(samples.size()) / reader.channels();
    while (true) {
        // Checked before every read, so a stop takes effect within one block.
        if (stopRequested())
            return Outcome::Stopped;
        const long frames = reader.readFrames(samples.data(), framesPerRead);
        if (frames < 0) {
            *error = reader.error();
            return Outcome::Failed;
        }
        // Zero frames ends this file's samples; encodeFiles then moves to the next file.
        if (frames == 0)
            return Outcome::Finished;
        if (!ogg.write(samples.data(), frames, reader.channels())) {
            *error = ogg.error();
            return Outcome::Failed;
        }
        m_framesEncoded += std::uint64_t(frames);
        // Progress counts file bytes, not frames, against the byte total of all files.
        reportProgress(target, done + reader.bytesConsumed(), total);
    }
}

// Reported in steps of more than one percent, never as 100 while running.
void VorbisEncodeThread::reportProgress(const QString& target, std::uint64_t done, std::uint64_t total)
{
    // Example: 50 MB done of 200 MB is 25 percent; the next report needs more than 26.
    const float percent = float(double(done) * 100.0 / double(total));
    // 100 percent is left to reportFinished; m_lastPercent restarts at 0 in each run.
    if (percent <= m_lastPercent + 1.0f || percent >= 100.0f)
        return;
    m_lastPercent = percent;
    emit encode_progress(AUDIO_encode_progress, 0,
                         QVariant::fromValue(AudioEncodeData{kStatusRunning, UIDJError{}, target, percent}));
}

void VorbisEncodeThread::reportFailure(const QString& target, const QString& reason)
{
    m_error = true;
    // Example: with reason "The recording is empty." the text reads "Error encoding /rec/set.ogg
    // ... The recording is empty.".
    QString text = tr("Error encoding %1 ...").arg(target);
    if (!reason.isEmpty())
        text += u' ' + reason;
    const UIDJError error{kErrorKindEncoding, text, kErrorPriority, 0};
    emit encode_progress(AUDIO_encode_progress, 0,
                         QVariant::fromValue(AudioEncodeData{kStatusFailed, error, target, 100.0f}));
}

void VorbisEncodeThread::reportFinished(const QString& path)
{
    // The path taken, which may carry a _n suffix, rather than the target.
    emit encode_progress(AUDIO_encode_progress, 0,
                         QVariant::fromValue(AudioEncodeData{kStatusFinished, UIDJError{}, path, 100.0f}));
}

}  // namespace dj::audio

#include "moc_vorbis_encode_thread.cpp"
