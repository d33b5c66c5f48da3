// Queued encoders: counts while the output stalls, draining and stopping at
// once, a full queue, and counts read while another thread feeds the encoder.
#include "encode_test_support.h"

#include <atomic>
#include <thread>

namespace orvane::test::sound {
namespace {

constexpr std::uint32_t kBlockBytes = snd::kMaxBlockFrames * 8;  // float stereo

// Reads a FIFO to its end in a thread of its own.
class FifoReader {
public:
    explicit FifoReader(int fd) : fd_(fd) {}
    ~FifoReader()
    {
        if (thread_.joinable())
            thread_.join();
        ::close(fd_);
    }
    void start()
    {
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        thread_ = std::thread([this] {
            unsigned char buf[65536];
            for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) != 0;) {
                if (n > 0)
                    data_.insert(data_.end(), buf, buf + n);
                else if (errno != EINTR)
                    break;
            }
        });
    }
    const Bytes& finish()
    {
        thread_.join();
        return data_;
    }

private:
    int fd_;
    std::thread thread_;
    Bytes data_;
};

class EncodeQueueTest : public SoundTest {
protected:
    // A float stereo ramp of `frames`, read in whole blocks.
    snd::Handle rampStream(std::uint64_t frames)
    {
        ramps_.push_back(std::make_unique<Ramp>());
        ramps_.back()->frames = frames;
        return decodeRamp(*ramps_.back());
    }
    std::uint64_t readAllBlocks(snd::Handle h)
    {
        std::vector<unsigned char> buf(kBlockBytes);
        std::uint64_t total = 0;
        for (std::int64_t n; (n = snd::channelGetData(h, buf.data(), kBlockBytes)) > 0;)
            total += std::uint64_t(n);
        return total;
    }
    // A FIFO standing for a disk that has stopped taking data; its reading
    // end is open (non-blocking) so that a writer can open it.
    int stalledDisk(const std::string& path)
    {
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        return fd;
    }
    std::vector<std::unique_ptr<Ramp>> ramps_;
};

TEST_F(EncodeQueueTest, CountsWhileTheDiskStallsThenADrainedStopKeepsEverything)
{
    const std::string fifo = freshFolder("stall") + "/disk.wav";
    const int readEnd = stalledDisk(fifo);
    const std::int64_t room = ::fcntl(readEnd, F_GETPIPE_SZ);
    FifoReader disk(readEnd);
    const snd::Handle h = rampStream(200000);
    const snd::Handle enc = snd::encoderStartWav(h, fifo, snd::kEncodeQueue);
    ASSERT_NE(enc, 0u) << snd::lastErrorCode();
    const std::uint64_t total = readAllBlocks(h);  // reads never wait for the disk
    ASSERT_EQ(total, 200000u * 8);

    const std::int64_t fed = snd::encoderGetCount(enc, snd::EncoderCount::Fed);
    const std::int64_t queued = snd::encoderGetCount(enc, snd::EncoderCount::Queued);
    EXPECT_LE(fed, room);  // only what the stalled disk took
    EXPECT_GE(queued, std::int64_t(total) - room);
    EXPECT_LE(fed + queued, std::int64_t(total));  // no byte counted twice
    EXPECT_EQ(snd::encoderGetCount(enc, snd::EncoderCount::Dropped), 0);
    EXPECT_EQ(snd::encoderGetState(enc), snd::EncoderState::Running);

    disk.start();  // the disk comes back
    ASSERT_TRUE(snd::encoderStop(enc, true));
    const Bytes& written = disk.finish();
    const Bytes samples = asBytes(rampData(0, 200000, 2));
    ASSERT_EQ(written.size(), 46 + samples.size());
    EXPECT_EQ(le32(written, 4), 0xFFFFFFFFu);  // a FIFO cannot be patched: sizes unknown
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), written.begin() + 46));
}

TEST_F(EncodeQueueTest, StopAtOnceDoesNotWaitForAStalledDisk)
{
    const std::string fifo = freshFolder("atonce") + "/disk.wav";
    FifoReader disk(stalledDisk(fifo));
    const snd::Handle h = rampStream(200000);
    const snd::Handle enc = snd::encoderStartWav(h, fifo, snd::kEncodeQueue);
    ASSERT_NE(enc, 0u);
    readAllBlocks(h);
    const std::int64_t fedBefore = snd::encoderGetCount(enc, snd::EncoderCount::Fed);
    EXPECT_TRUE(snd::encoderStop(enc, false));  // returns although nobody reads
    disk.start();
    const Bytes& written = disk.finish();
    // What was written stays; the queue is gone.
    ASSERT_GE(written.size(), 46u + std::uint64_t(fedBefore));
    EXPECT_LT(written.size(), 46u + 200000u * 8);
    const Bytes samples = asBytes(rampData(0, 200000, 2));
    EXPECT_TRUE(std::equal(written.begin() + 46, written.end(), samples.begin()));
}

// A program that does not read its input until told to: the pipe fills, the
// queue takes the rest, and a drained stop hands the program every byte.
TEST_F(EncodeQueueTest, StalledProgramGetsEverythingAfterADrainedStop)
{
    const std::string folder = freshFolder("slowprog");
    const std::string go = folder + "/go";
    ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
    const std::string script = folder + "/slow_encoder";
    writeScript(script, "read line < \"$1\"\nexec cat > \"$2\"");
    const std::string out = folder + "/out.wav";
    const snd::Handle h = rampStream(150000);
    const snd::Handle enc = snd::encoderStartCommand(h, script, {go, out}, snd::kEncodeQueue);
    ASSERT_NE(enc, 0u);
    const std::uint64_t total = readAllBlocks(h);
    const std::int64_t fed = snd::encoderGetCount(enc, snd::EncoderCount::Fed);
    const std::int64_t queued = snd::encoderGetCount(enc, snd::EncoderCount::Queued);
    EXPECT_LE(fed, 1 << 20);  // at most what a pipe can hold
    EXPECT_GE(queued, std::int64_t(total) - (1 << 20));
    EXPECT_LE(fed + queued, std::int64_t(total));

    std::ofstream(go) << "go\n";  // the program starts reading
    ASSERT_TRUE(snd::encoderStop(enc, true));
    const Bytes written = readFile(out);  // the stop waited for the program
    const Bytes samples = asBytes(rampData(0, 150000, 2));
    ASSERT_EQ(written.size(), 46 + samples.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), written.begin() + 46));
    EXPECT_EQ(zombieChildren("slow_encoder"), 0);
}

TEST_F(EncodeQueueTest, StopAtOnceDoesNotWaitForAStalledProgram)
{
    const std::string folder = freshFolder("slowprog2");
    const std::string go = folder + "/go";
    ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
    const std::string script = folder + "/slow_encoder";
    writeScript(script, "read line < \"$1\"\nexec cat > /dev/null");
    for (const bool queued : {true, false}) {
        SCOPED_TRACE(queued);
        const snd::Handle h = rampStream(150000);
        const snd::Handle enc = snd::encoderStartCommand(h, script, {go}, queued ? snd::kEncodeQueue : 0u);
        ASSERT_NE(enc, 0u);
        if (queued) {
            readAllBlocks(h);
        } else {
            // Unqueued, the reading thread itself waits for the program; the
            // stop releases it.
            std::thread reader([&] { readAllBlocks(h); });
            while (snd::encoderGetCount(enc, snd::EncoderCount::Fed) < 4 * kBlockBytes)
                std::this_thread::yield();
            EXPECT_TRUE(snd::encoderStop(enc, false));
            reader.join();
            std::ofstream(go) << "go\n";
            continue;
        }
        EXPECT_TRUE(snd::encoderStop(enc, false));
        std::ofstream(go) << "go\n";  // let the program end; it is reaped in the background
    }
}

TEST_F(EncodeQueueTest, FullQueueDropsWholeBlocks)
{
    const std::string fifo = freshFolder("full") + "/disk.wav";
    FifoReader disk(stalledDisk(fifo));
    const snd::Handle h = rampStream(100 * snd::kMaxBlockFrames);
    // The smallest queue: two blocks.
    const snd::Handle enc = snd::encoderStartWav(h, fifo, snd::kEncodeQueue, 0);
    ASSERT_NE(enc, 0u);
    const std::uint64_t total = readAllBlocks(h);
    const std::int64_t dropped = snd::encoderGetCount(enc, snd::EncoderCount::Dropped);
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(dropped % kBlockBytes, 0);
    disk.start();
    ASSERT_TRUE(snd::encoderStop(enc, true));
    const Bytes& written = disk.finish();
    ASSERT_EQ(written.size(), 46 + total - std::uint64_t(dropped));
    // Whole blocks in their order, some left out.
    const Bytes samples = asBytes(rampData(0, 100 * snd::kMaxBlockFrames, 2));
    std::size_t at = 0;
    for (std::size_t w = 46; w < written.size(); w += kBlockBytes) {
        const std::size_t n = std::min<std::size_t>(kBlockBytes, written.size() - w);
        while (at < samples.size() && !std::equal(written.begin() + std::ptrdiff_t(w),
                                                   written.begin() + std::ptrdiff_t(w + n),
                                                   samples.begin() + std::ptrdiff_t(at)))
            at += kBlockBytes;
        ASSERT_LT(at, samples.size()) << "block at " << w << " is no block of the source";
        at += kBlockBytes;
    }
}

// One thread reads the stream while another reads the counts: Fed then
// Queued never add up to more than the channel has delivered.
TEST_F(EncodeQueueTest, CountsReadDuringWritingNeverCountTwice)
{
    struct Delivered {
        std::atomic<std::uint64_t> bytes{0};
        static void tap(snd::Handle, snd::Handle, const void*, std::uint32_t n, void* user)
        {
            static_cast<Delivered*>(user)->bytes.fetch_add(n);
        }
    } delivered;
    const snd::Handle h = rampStream(20 * 44100);
    snd::channelAddTap(h, &Delivered::tap, &delivered);  // runs before the encoder's tap
    const std::string path = freshFolder("counts") + "/mix.wav";
    const snd::Handle enc = snd::encoderStartWav(h, path, snd::kEncodeQueue);
    ASSERT_NE(enc, 0u);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        readAllBlocks(h);
        done = true;
    });
    std::int64_t lastFed = 0;
    int samples = 0;
    while (!done || samples < 100) {
        const std::int64_t fed = snd::encoderGetCount(enc, snd::EncoderCount::Fed);
        const std::int64_t queued = snd::encoderGetCount(enc, snd::EncoderCount::Queued);
        const auto bound = std::int64_t(delivered.bytes.load());
        ASSERT_LE(fed + queued, bound);
        ASSERT_GE(fed, lastFed);
        lastFed = fed;
        ++samples;
    }
    reader.join();
    ASSERT_TRUE(snd::encoderStop(enc, true));
    EXPECT_EQ(readFile(path).size(), 46 + delivered.bytes.load());
}

}  // namespace
}  // namespace orvane::test::sound
