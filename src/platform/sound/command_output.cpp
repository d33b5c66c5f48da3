#include "platform/sound/command_output.h"

#include "platform/sound/wav_header.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace snd::detail {

namespace {

// A write into a pipe whose reader is gone must fail with EPIPE instead of
// ending the process. Done once, before the first program starts; a handler
// installed by the application is left alone.
void ignoreBrokenPipes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGPIPE, &ignore, nullptr);
        }
    });
}

int waitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

bool succeeded(int status) { return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Spawns `argv` with `input` as its standard input and /dev/null as its
// standard output; the child gets the default signal actions and mask.
bool spawn(const std::string& program, std::vector<char*>& argv, int input, pid_t& pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const bool searchPath = program.find('/') == std::string::npos;
    const int r = searchPath ? ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
                             : ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return r == 0;
}

}  // namespace

CommandOutput::CommandOutput(const SampleFormat& format) : format_(format) {}

CommandOutput::~CommandOutput()
{
    if (pid_ > 0)
        finish(0, false);
}

bool CommandOutput::start(const std::string& program, const std::vector<std::string>& arguments)
{
    if (!writer_.valid() || program.empty())
        return false;
    ignoreBrokenPipes();
    std::vector<std::string> args;
    args.reserve(arguments.size() + 1);
    args.push_back(program);
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const bool started = spawn(program, argv, fds[0], pid_);
    ::close(fds[0]);
    if (!started) {
        pid_ = -1;
        ::close(fds[1]);
        return false;
    }
    writer_.attach(fds[1]);
    const auto header = wavHeader(format_, kWavUnknownSize);
    bool failed = false;
    writer_.writeAll(header.data(), header.size(), failed);  // a failure shows at the first write
    return true;
}

ssize_t CommandOutput::writeSome(const void* data, std::size_t bytes) { return writer_.writeSome(data, bytes); }

bool CommandOutput::finish(std::uint64_t, bool wait)
{
    writer_.close();  // end of input: the program finishes its file
    const pid_t pid = pid_;
    pid_ = -1;
    if (pid <= 0)
        return false;
    if (wait)
        return succeeded(waitFor(pid));
    std::thread([pid] { waitFor(pid); }).detach();
    return true;
}

}  // namespace snd::detail
