/*
 * Helpers the encoder tests share: a numbered scratch folder per call, whole-file reads,
 * executable shell scripts, a spawned program's standard output captured through a pipe, FFmpeg
 * decoding a file to raw samples, little-endian field reads, a 16-bit test source and a count of
 * zombie children. decodeWithFfmpeg goes through runProgram, which spawns without a shell, so a
 * path holding spaces or quotes reaches the program as one argument. Int16Ramp::proc is handed to
 * a stream as its source, and Int16Ramp::expected rebuilds the same samples for comparison.
 */
#pragma once
// Files, programs and sources shared by the encoder tests.

#include "platform/sound/sound_encode.h"
#include "sound_test_support.h"
#include "support/test_environment.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Passed to posix_spawnp so the spawned program inherits this process's environment.
extern char** environ;

namespace orvane::test::sound {

using Bytes = std::vector<unsigned char>;

// A fresh folder below the test's private temporary folder.
inline std::string freshFolder(const std::string& name)
{
    // One counter serves every name, so freshFolder("a") then freshFolder("b") gives "a-1" and
    // "b-2", and a repeated name never reuses a folder; the mkdir result is not checked.
    static int counter = 0;
    const std::string dir =
        orvane::test::isolatedRoot().toStdString() + "/" + name + "-" + std::to_string(++counter);
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

inline Bytes readFile(const std::string& path)
{
    // A file that cannot be opened yields an empty Bytes, because both iterators start at end of
    // stream.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeScript(const std::string& path, const std::string& body)
{
    // The temporary stream is flushed and closed at the end of this statement, before chmod makes
    // the script executable by its owner.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0700);
}

// Runs a program (no shell) and returns its standard output; `status` gets
// its exit status (-1 when it did not start).
inline Bytes runProgram(const std::vector<std::string>& args, int& status)
{
    status = -1;
    int out[2];
    // Both ends carry O_CLOEXEC so the child keeps neither; the dup2 in the child makes a stdout
    // copy without that flag.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The copy supplies the mutable char* that argv needs without touching the caller's strings.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The spawnp variant searches PATH for argv[0]; a nonzero r means nothing started and status
    // stays -1.
    const int r = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    Bytes result;
    if (r == 0) {
        unsigned char buf[65536];
        for (;;) {
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            // Zero is end of file; any other error also stops reading with what was gathered.
            if (n <= 0)
                break;
            result.insert(result.end(), buf, buf + n);
        }
        int st = 0;
        while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
        }
        // A program killed by a signal also reports -1.
        status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    ::close(out[0]);
    return result;
}

// The samples FFmpeg decodes from a file, as raw "f32le" or "s16le".
inline Bytes decodeWithFfmpeg(const std::string& path, const std::string& rawFormat)
{
    int status = -1;
    // Any format other than "f32le" selects 16-bit PCM.
    const std::string codec = rawFormat == "f32le" ? "pcm_f32le" : "pcm_s16le";
    // -nostdin keeps FFmpeg off the test's standard input; the final "-" sends the raw samples to
    // standard output.
    Bytes out = runProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", rawFormat, "-c:a", codec, "-"},
                           status);
    EXPECT_EQ(status, 0) << "ffmpeg could not decode " << path;
    return out;
}

template <class T>
Bytes asBytes(const std::vector<T>& v)
{
    // The bytes come out in host order, as the samples lie in memory.
    const auto* p = reinterpret_cast<const unsigned char*>(v.data());
    return Bytes(p, p + v.size() * sizeof(T));
}

inline std::uint32_t le32(const Bytes& b, std::size_t at)
{
    // The byte at `at` is least significant: FF FF FF FF gives 0xFFFFFFFF.
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
inline std::uint16_t le16(const Bytes& b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }

// 16-bit samples: sample k of frame f is a fixed pattern of (f, k) that
// covers the whole range, so a lost, doubled or moved sample shows.
struct Int16Ramp {
    int channels = 2;
    std::uint64_t frames = 1000000;
    std::uint64_t next = 0;

    static std::int16_t value(std::uint64_t frame, int channel)
    {
        // The sum is cut to its low 16 bits and then read as signed, so values fill the whole
        // int16 range.
        return std::int16_t(std::uint16_t((frame * 7919u + std::uint64_t(channel) * 40503u) & 0xFFFF));
    }
    static snd::ProcResult proc(snd::Handle, void* buffer, std::uint32_t bytes, void* user)
    {
        auto* r = static_cast<Int16Ramp*>(user);
        // Only whole frames are written: 10 bytes with two channels gives n = 2 frames and 8 bytes
        // returned; n also stops at `frames`.
        std::uint64_t n = std::min<std::uint64_t>(bytes / (2u * std::uint32_t(r->channels)), r->frames - r->next);
        auto* out = static_cast<std::int16_t*>(buffer);
        for (std::uint64_t f = 0; f < n; ++f)
            for (int c = 0; c < r->channels; ++c)
                out[f * std::uint64_t(r->channels) + std::uint64_t(c)] = value(r->next + f, c);
        r->next += n;
        // The end flag turns true with the call that delivers the last frame.
        return {std::uint32_t(n * 2u * std::uint32_t(r->channels)), r->next == r->frames};
    }
    // Built from value() alone, so it does not depend on how far proc has read.
    std::vector<std::int16_t> expected(std::uint64_t first, std::uint64_t count) const
    {
        std::vector<std::int16_t> v;
        for (std::uint64_t f = first; f < first + count; ++f)
            for (int c = 0; c < channels; ++c)
                v.push_back(value(f, c));
        return v;
    }
};

// Zombie children of this process whose command name is `name`.
inline int zombieChildren(const std::string& name)
{
    int count = 0;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return 0;
    while (dirent* e = ::readdir(proc)) {
        // Only entries starting with a digit are process folders.
        if (e->d_name[0] < '0' || e->d_name[0] > '9')
            continue;
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto open = line.find('(');
        // rfind finds the closing parenthesis even when the command name itself holds one.
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        const std::string comm = line.substr(open + 1, close - open - 1);
        char state = 0;
        int ppid = 0;
        // The two fields after the name are the state letter and the parent's process id.
        std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid);
        // The kernel keeps at most 15 characters of a command name, so only that prefix is
        // compared.
        if (ppid == ::getpid() && state == 'Z' && comm == name.substr(0, 15))
            ++count;
    }
    ::closedir(proc);
    return count;
}

}  // namespace orvane::test::sound
