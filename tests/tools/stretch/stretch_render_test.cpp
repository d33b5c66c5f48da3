// orvane-stretch's render: an output that is the input is refused, the output
// appears only when complete, and errors name their cause.
#include "stretch/stretch_render.h"

#include "platform/sound/file_fixtures.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace orvane::test::stretch {
namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of its own per test with a short stereo WAV file "in.wav".
class StretchRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / "stretch-render" / info->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        input = dir / "in.wav";
        sound::writeWav16(input, 2, 20000, &sound::chirpSample);
        inputBytes = bytesOf(input);
    }

    stretchtool::RenderResult render(const fs::path& in, const fs::path& out)
    {
        stretchtool::RenderRequest request;
        request.inputPath = in.string();
        request.outputPath = out.string();
        request.stretch = 1.5f;
        return stretchtool::render(request);
    }

    // The names in the folder besides the given ones: leftovers of a render.
    std::vector<std::string> othersIn(const fs::path& folder, const std::vector<std::string>& expected)
    {
        std::vector<std::string> others;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (std::find(expected.begin(), expected.end(), name) == expected.end())
                others.push_back(name);
        }
        return others;
    }

    fs::path dir;
    fs::path input;
    std::string inputBytes;
};

TEST_F(StretchRenderTest, WritesTheOutputAndLeavesNothingElse)
{
    const fs::path out = dir / "out.wav";
    std::ofstream(out) << "an older file";
    const stretchtool::RenderResult r = render(input, out);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.outputFrames, 30000);  // 20000 input frames stretched by 1.5, to the frame
    const std::string written = bytesOf(out);
    ASSERT_GT(written.size(), 44u);
    EXPECT_EQ(written.substr(0, 4), "RIFF");
    EXPECT_EQ(written.size(), 44u + std::size_t(r.outputFrames) * 2 * sizeof(float) + 2);  // fmt chunk with cbSize
    EXPECT_TRUE(othersIn(dir, {"in.wav", "out.wav"}).empty());
    // A newly made file's permissions, not the temporary file's owner-only ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fs::status(out).permissions(), fs::perms(0666 & ~mask));
}

// The same file by another name is refused before anything is opened for
// writing: the input keeps its bytes.
TEST_F(StretchRenderTest, RefusesAnOutputThatIsTheInput)
{
    fs::create_symlink(input, dir / "link.wav");
    fs::create_hard_link(input, dir / "hard.wav");
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    const std::vector<std::pair<const char*, fs::path>> outputs = {
        {"the same name", input},
        {"./name", "./in.wav"},
        {"a relative name", "in.wav"},
        {"a symlink", dir / "link.wav"},
        {"a hard link", dir / "hard.wav"},
        {"a path through ..", dir / ".." / dir.filename() / "in.wav"},
    };
    for (const auto& [what, out] : outputs) {
        const stretchtool::RenderResult r = render(input, out);
        EXPECT_FALSE(r.ok) << what;
        EXPECT_NE(r.error.find("is the input file"), std::string::npos) << what << ": " << r.error;
        EXPECT_EQ(bytesOf(input), inputBytes) << what;
    }
    // Also when the input is named through the link.
    EXPECT_FALSE(render(dir / "link.wav", input).ok);
    fs::current_path(cwd);
    EXPECT_EQ(bytesOf(input), inputBytes);
    EXPECT_TRUE(othersIn(dir, {"in.wav", "link.wav", "hard.wav"}).empty());
}

TEST_F(StretchRenderTest, ErrorsNameTheirCause)
{
    const fs::path text = dir / "notes.txt";
    std::ofstream(text) << "not audio";
    struct Case {
        const char* what;
        fs::path in;
        fs::path out;
        const char* cause;
    };
    const std::vector<Case> cases = {
        {"missing input", dir / "missing.wav", dir / "out.wav", "No such file or directory"},
        {"missing output folder", input, dir / "no" / "out.wav", "No such file or directory"},
        {"output is a folder", input, dir, "is a folder"},
        {"input is no audio", text, dir / "out.wav", "cannot decode"},
    };
    for (const Case& c : cases) {
        const stretchtool::RenderResult r = render(c.in, c.out);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(r.error.find(c.cause), std::string::npos) << c.what << ": " << r.error;
        EXPECT_EQ(r.error.find("error 7"), std::string::npos) << c.what;
    }
    EXPECT_TRUE(othersIn(dir, {"in.wav", "notes.txt"}).empty());
}

// A write that fails half-way (a file size limit stands in for a full disk)
// leaves the existing output as it was and no partial file.
TEST_F(StretchRenderTest, AFailedWriteKeepsTheOldOutput)
{
    const fs::path out = dir / "out.wav";
    std::ofstream(out) << "the user's older render";
    const std::string before = bytesOf(out);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* const oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const stretchtool::RenderResult r = render(input, out);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("disk"), std::string::npos) << r.error;
    EXPECT_EQ(bytesOf(out), before);
    EXPECT_TRUE(othersIn(dir, {"in.wav", "out.wav"}).empty());
}

}  // namespace
}  // namespace orvane::test::stretch
