/*
 * Renders a stretched, pitch-shifted copy of an audio file. The input is decoded to float samples,
 * read in blocks of the size the engine asks for, and split into per-channel buffers. Each
 * 128-frame engine output block is interleaved, optionally turned into 16-bit samples, and pushed
 * into a push stream that is read back at once so the attached WAV encoder receives it. The
 * encoder writes to a temporary file in the target's folder, which is renamed over the target only
 * after the encoder finishes. An early return at any step drops the sink and then the temporary
 * file, so the target is untouched.
 */
#include "stretch/stretch_render.h"

#include "dsp/base/dsp_instance.h"
#include "dsp/base/dsp_result.h"
#include "dsp/timestretch/stretch_if.h"
#include "platform/sound/handle_owner.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_encode.h"
#include "platform/sound/sound_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace stretchtool {
namespace {

// The engine is created for blocks of this size, and each ProcessData call fills one block of this
// many frames per output channel.
constexpr int kBlock = 128;

std::string soundError(const std::string& what)
{
    // Reads the sound layer's last error, so it must be called right after the failing sound call.
    return what + ": " + snd::errorText(snd::lastError());
}

std::string systemError(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

std::string inQuotes(const std::string& path)
{
    return "\"" + path + "\"";
}

// The output file, written under a temporary name in its own folder and
// renamed over the target only when complete: a failure or a full disk
// leaves no truncated target, and an existing target stays as it was.
class OutputFile {
public:
    explicit OutputFile(std::string target) : m_target(std::move(target)) {}
    ~OutputFile()
    {
        // m_temp is set only after a successful mkstemp and is cleared by commit, so only an
        // uncommitted temporary file is removed here.
        if (!m_temp.empty()) {
            ::unlink(m_temp.c_str());
        }
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file; empty when done, else why not.
    std::string create()
    {
        const std::filesystem::path target(m_target);
        std::filesystem::path folder = target.parent_path();
        if (folder.empty()) {
            folder = ".";
        }
        // For example, target "out/song.wav" gives "out/.song.wav.XXXXXX". Because it is in the
        // same folder, the final rename stays on one file system.
        std::string name = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
        // mkstemp replaces the XXXXXX in place, which is why the name's buffer is passed writable.
        const int fd = ::mkstemp(name.data());
        if (fd < 0) {
            return systemError("cannot write into the folder of " + inQuotes(m_target), errno);
        }
        // The name is stored before fchmod, so the destructor removes the file even when fchmod
        // fails.
        m_temp = name;
        // umask can only be read by setting it, so the old mask is restored on the next line.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // mkstemp creates the file as 0600. With a umask of 022 this gives 0644, the mode an
        // ordinary new file would get.
        const int chmodResult = ::fchmod(fd, 0666 & ~mask);  // as a newly created file
        // errno is saved before close can overwrite it.
        const int chmodError = errno;
        ::close(fd);
        return chmodResult == 0 ? std::string() : systemError("cannot create " + inQuotes(m_target), chmodError);
    }

    const std::string& tempPath() const { return m_temp; }

    // Puts the complete file in place of the target.
    std::string commit()
    {
        // rename replaces an existing target in one step, so readers see either the old file or
        // the complete new one.
        if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
            return systemError("cannot put the output in place as " + inQuotes(m_target), errno);
        }
        // Cleared so the destructor does not unlink the name, which now belongs to the target.
        m_temp.clear();
        return {};
    }

private:
    std::string m_target;
    std::string m_temp;
};

// Reads the decoded file as planar float frames; zeros after its end.
class PlanarReader {
public:
    // Both buffers hold maxFrames frames, so read must never be asked for more; render caps each
    // request at this capacity.
    PlanarReader(snd::Handle stream, int channels, int maxFrames)
        : m_stream(stream), m_channels(channels), m_interleaved(static_cast<size_t>(maxFrames) * channels),
          m_planar(channels, std::vector<float>(static_cast<size_t>(maxFrames)))
    {
    }

    // Fills `frames` frames of every channel; false on a read error.
    bool read(int frames)
    {
        int got = 0;
        // Loops because one channelGetData call may return fewer bytes than asked for.
        while (!m_ended && got < frames) {
            // The request covers only the frames still missing; for example, 100 frames of stereo
            // float ask for 800 bytes.
            const auto bytes = static_cast<std::uint32_t>((frames - got) * m_channels * sizeof(float));
            const std::int64_t n = snd::channelGetData(m_stream, m_interleaved.data() + got * m_channels, bytes,
                                                       snd::kDataFloat);
            // Once the stream has ended, later calls skip the loop and return blocks of zeros
            // only.
            if (n == snd::kReadEnded || n == 0) {
                m_ended = true;
            } else if (n < 0) {
                return false;
            } else {
                got += static_cast<int>(n / static_cast<std::int64_t>(sizeof(float) * m_channels));
            }
        }
        // Zeros fill the block after the input's end, which pushes the engine's delayed tail out.
        std::fill(m_interleaved.begin() + static_cast<std::ptrdiff_t>(got) * m_channels,
                  m_interleaved.begin() + static_cast<std::ptrdiff_t>(frames) * m_channels, 0.0f);
        // Splits the interleaved frames into one buffer per channel, as the engine takes them.
        for (int c = 0; c < m_channels; ++c) {
            for (int i = 0; i < frames; ++i) {
                m_planar[c][i] = m_interleaved[static_cast<size_t>(i) * m_channels + c];
            }
        }
        return true;
    }

    float* channel(int c) { return m_planar[c].data(); }

private:
    snd::Handle m_stream;
    int m_channels;
    bool m_ended = false;
    std::vector<float> m_interleaved;
    std::vector<std::vector<float>> m_planar;
};

// Passes output blocks through a push stream whose reads feed the WAV writer.
class WavSink {
public:
    // The push stream's sample format matches what write puts in: float unless pcm16.
    WavSink(int rate, int channels, bool pcm16)
        : m_stream(snd::streamCreatePush(rate, channels, snd::kDecode | (pcm16 ? 0u : snd::kFloat))),
          m_channels(channels), m_pcm16(pcm16)
    {
    }
    WavSink(const WavSink&) = delete;
    WavSink& operator=(const WavSink&) = delete;

    std::string start(const std::string& path)
    {
        if (!m_stream) {
            return soundError("cannot create the output stream");
        }
        m_encoder = snd::HandleOwner::encoder(snd::encoderStartWav(m_stream.get(), path, 0));
        return m_encoder ? std::string() : soundError("cannot create " + inQuotes(path));
    }

    bool write(float* const* planar, int frames)
    {
        // Interleaves the planar engine output frame by frame.
        m_float.resize(static_cast<size_t>(frames) * m_channels);
        for (int c = 0; c < m_channels; ++c) {
            for (int i = 0; i < frames; ++i) {
                m_float[static_cast<size_t>(i) * m_channels + c] = planar[c][i];
            }
        }
        const void* data = m_float.data();
        std::uint32_t bytes = static_cast<std::uint32_t>(m_float.size() * sizeof(float));
        if (m_pcm16) {
            m_int.resize(m_float.size());
            for (size_t i = 0; i < m_float.size(); ++i) {
                // Clamped to -1..1, scaled by 32767 and rounded; for example, 0.5 becomes 16384
                // and -1.0 becomes -32767.
                m_int[i] = static_cast<std::int16_t>(std::lrint(std::clamp(m_float[i], -1.0f, 1.0f) * 32767.0f));
            }
            data = m_int.data();
            bytes = static_cast<std::uint32_t>(m_int.size() * sizeof(std::int16_t));
        }
        if (snd::streamPutData(m_stream.get(), data, bytes) < 0) {
            return false;
        }
        // Reading the queued data passes it through the writer's tap.
        m_drain.resize(bytes);
        std::uint32_t left = bytes;
        while (left > 0) {
            const std::int64_t n = snd::channelGetData(m_stream.get(), m_drain.data(), left);
            // A read that returns nothing would leave `left` unchanged forever, so it counts as a
            // failure.
            if (n <= 0) {
                return false;
            }
            left -= static_cast<std::uint32_t>(n);
        }
        return true;
    }

    std::string finish()
    {
        // release hands the encoder handle to encoderStop, so the owner no longer holds it
        // whatever the result.
        if (snd::encoderStop(m_encoder.release(), true)) {
            return {};
        }
        // A writer that failed on the way (a full disk) has died: Ended.
        return snd::lastError() == snd::Error::Ended ? "cannot write the output file (is the disk full?)"
                                                     : soundError("cannot finish the output file");
    }

private:
    snd::HandleOwner m_stream;
    int m_channels;
    bool m_pcm16;
    snd::HandleOwner m_encoder;  // stopped at once when the render fails
    std::vector<float> m_float;
    std::vector<std::int16_t> m_int;
    std::vector<unsigned char> m_drain;
};

} // namespace

// NaN fails the positive test because every comparison with it is false. Example: stretch 2 with
// pitch 4 gives a product of 8 and is allowed; stretch 4 with pitch 4 gives 16 and is refused.
std::string checkFactors(float stretch, float pitch)
{
    if (!std::isfinite(stretch) || !(stretch > 0.0f)) {
        return "the stretch factor must be a positive number";
    }
    if (!std::isfinite(pitch) || !(pitch > 0.0f)) {
        return "the pitch factor must be a positive number";
    }
    if (pitch < 0.25f || pitch > 4.0f) {
        return "the pitch factor must lie within 0.25 .. 4";
    }
    const float product = stretch * pitch;
    if (product < 0.1f || product > 10.0f) {
        return "stretch x pitch must lie within 0.1 .. 10";
    }
    return {};
}

// Comparing device and inode catches the same file reached through another name, a symlink or a
// hard link.
std::string checkPaths(const std::string& inputPath, const std::string& outputPath)
{
    struct stat in {};
    if (::stat(inputPath.c_str(), &in) != 0) {
        return systemError("cannot open " + inQuotes(inputPath), errno);
    }
    struct stat out {};
    // A failed stat on the output is taken as a file still to be created; real errors show up
    // later when the file is created.
    if (::stat(outputPath.c_str(), &out) != 0) {
        return {};  // a new file (a folder that does not exist shows when it is created)
    }
    if (out.st_dev == in.st_dev && out.st_ino == in.st_ino) {
        return "the output " + inQuotes(outputPath) + " is the input file; choose another output";
    }
    if (S_ISDIR(out.st_mode)) {
        return "the output " + inQuotes(outputPath) + " is a folder";
    }
    return {};
}

RenderResult render(const RenderRequest& request)
{
    RenderResult result;
    result.error = checkFactors(request.stretch, request.pitch);
    if (!result.error.empty()) {
        return result;
    }
    result.error = checkPaths(request.inputPath, request.outputPath);
    if (!result.error.empty()) {
        return result;
    }
    snd::deviceSet(snd::kNoSoundDevice);
    // Decoding to float fixes the sample size at sizeof(float), on which the frame count below and
    // PlanarReader rely.
    snd::HandleOwner input(snd::streamCreateFile(request.inputPath, snd::kDecode | snd::kFloat | snd::kPrescan));
    if (!input) {
        result.error = soundError("cannot decode " + inQuotes(request.inputPath));
        return result;
    }
    snd::ChannelInfo info;
    if (!snd::channelGetInfo(input.get(), info)) {
        result.error = soundError("cannot read the stream format");
        return result;
    }
    if (info.channels < 1 || info.channels > 2) {
        result.error = "only mono and stereo files can be stretched (this one has " + std::to_string(info.channels) +
                       " channels)";
        return result;
    }
    result.rate = info.rate;
    result.channels = info.channels;
    const std::int64_t lengthBytes = snd::channelGetLength(input.get());
    if (lengthBytes < 0) {
        result.error = soundError("cannot read the length of the input");
        return result;
    }
    // Example: 10 s of stereo at 44100 Hz is 3,528,000 bytes / 8 = 441,000 frames.
    result.inputFrames = lengthBytes / (static_cast<std::int64_t>(sizeof(float)) * info.channels);

    // Set up as the decks do.
    DspInstance<CStretchIf> engine;
    if (dspCreateInstance(engine, kBlock, info.channels, static_cast<float>(info.rate),
                          CStretchIf::kProcModeStandard) != kDspOk) {
        result.error = "cannot create the stretch engine for " + std::to_string(info.rate) + " Hz";
        return result;
    }
    if (info.channels == 2) {
        engine->SetStereoInputMode(CStretchMCIf::kStereoSumDifference);
    }
    // A negative answer falls back to 65536 frames. The reader's buffers and each read are sized
    // by this capacity.
    const int maxNeeded = engine->GetMaxFramesNeeded(0.1f, 1.0f);
    const int capacity = maxNeeded < 0 ? 65536 : maxNeeded;
    engine->Reset();
    float unity = 1.0f;
    engine->SetStretchQPitchFactor(unity, 1.0f, false);

    // Declared before the sink so that it is destroyed after it: the encoder is gone before an
    // uncommitted temporary file is unlinked.
    OutputFile output(request.outputPath);
    result.error = output.create();
    if (!result.error.empty()) {
        return result;
    }
    WavSink sink(info.rate, info.channels, request.pcm16);
    result.error = sink.start(output.tempPath());
    if (!result.error.empty()) {
        return result;
    }
    PlanarReader reader(input.get(), info.channels, capacity);
    // One kBlock-frame output buffer per channel; the pointer arrays below hand these and the
    // reader's buffers to the engine.
    std::vector<std::vector<float>> out(info.channels, std::vector<float>(kBlock));
    std::vector<float*> in(info.channels);
    std::vector<float*> outPtr(info.channels);
    for (int c = 0; c < info.channels; ++c) {
        in[c] = reader.channel(c);
        outPtr[c] = out[c].data();
    }
    // The output is the input's length times the stretch, to the frame: the
    // engine's output starts aligned with the input, zeros are fed after its
    // end to push the tail out, and the last block is cut to the length.
    const auto outputLength = static_cast<std::int64_t>(
        std::llround(static_cast<double>(result.inputFrames) * static_cast<double>(request.stretch)));
    // Example: 441,000 input frames at stretch 1.5 give 661,500 output frames, which is 5167 full
    // blocks and a last block of 124. An empty input skips the loop and still produces a finished
    // WAV file.
    while (result.outputFrames < outputLength) {
        // The engine may change the pitch through the reference, and pitchUsed records what it
        // left there. The factors are set again on every pass.
        float pitch = request.pitch;
        if (engine->SetStretchPitchQFactor(request.stretch, pitch, false) != kDspOk) {
            result.error = "stretch and/or pitch factor not allowed";
            return result;
        }
        result.stretchUsed = request.stretch;
        result.pitchUsed = pitch;
        // Capped so the read never overruns the reader's buffers.
        const int needed = std::min(engine->GetFramesNeeded(), capacity);
        if (!reader.read(needed)) {
            result.error = soundError("reading the input failed");
            return result;
        }
        // A nonzero result writes nothing for this pass, and the loop asks the engine again.
        if (engine->ProcessData(in.data(), needed, outPtr.data()) != 0) {
            continue;
        }
        // Only the last block is cut, to reach the exact length.
        const auto frames = static_cast<int>(std::min<std::int64_t>(kBlock, outputLength - result.outputFrames));
        if (!sink.write(outPtr.data(), frames)) {
            result.error = soundError("writing the output failed");
            return result;
        }
        result.outputFrames += frames;
    }
    // The encoder must finish before the rename, so the target only ever receives a complete file.
    // If it fails, the temporary file is unlinked when `output` is destroyed.
    result.error = sink.finish();
    if (result.error.empty()) {
        result.error = output.commit();
    }
    result.ok = result.error.empty();
    return result;
}

} // namespace stretchtool
