// The real backend on this machine: PortAudio starts and the device list is
// read without a word from ALSA or JACK on the standard error.
#include "platform/sound/portaudio_backend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Collects what is written to file descriptor 2 between start and stop.
class StderrCapture {
public:
    StderrCapture()
    {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = dup(2);
        dup2(fileno(file_), 2);
    }
    std::string stop()
    {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        std::string text;
        std::rewind(file_);
        char buf[512];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, file_))
            text.append(buf, n);
        std::fclose(file_);
        return text;
    }

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

TEST(HwPortAudioTest, StartsAndListsQuietly)
{
    StderrCapture capture;
    const bool started = snd::detail::portAudioStarts();
    snd::hw::Snapshot snapshot;
    {
        auto backend = snd::detail::makePortAudioBackend();
        snapshot = backend->enumerate();
        snd::hw::DeviceDesc nothing;
        nothing.id = "default";
        nothing.openName = "default";
        struct Silent : snd::hw::StreamClient {
            void fill(float*, std::uint32_t) override {}
            void take(const float*, std::uint32_t) override {}
        } client;
        snd::hw::StreamRequest request;
        request.device = &nothing;
        // Without a card or a sound server "default" does not open; with one it may.
        if (!snapshot.hasDefault) {
            EXPECT_EQ(backend->open(request, client), nullptr);
        }
    }
    const std::string noise = capture.stop();
    EXPECT_TRUE(started);
    EXPECT_EQ(noise, "");
    for (const auto& d : snapshot.devices) {
        EXPECT_EQ(d.id.find_first_of(";\\&"), std::string::npos);
        EXPECT_GT(d.outputChannels + d.inputChannels, 0);
    }
}

}  // namespace
