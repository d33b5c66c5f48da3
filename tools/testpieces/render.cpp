/*
 * Starts fluidsynth, found on PATH by posix_spawnp, straight from an argument list, waits for it,
 * and returns an error text or an empty string.
 */
#include "render.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace testpieces {

std::string renderWav(const std::string& midiPath, const std::string& wavPath, const std::string& soundFont,
                      int sampleRate)
{
    const std::string rate = std::to_string(sampleRate);
    std::vector<std::string> args = {"fluidsynth", "-n", "-i", "-q", "-g", "0.6", "-r", rate,
                                     "-T", "wav", "-O", "s16", "-F", wavPath, soundFont, midiPath};
    // The pointers refer into args, which must outlive the spawn.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "fluidsynth", nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) {
        return std::string("cannot start fluidsynth: ") + std::strerror(spawned);
    }
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return std::string("waiting for fluidsynth failed: ") + std::strerror(errno);
        }
    }
    // A death by signal or a nonzero exit counts as failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "fluidsynth failed on " + midiPath;
    }
    return {};
}

} // namespace testpieces
