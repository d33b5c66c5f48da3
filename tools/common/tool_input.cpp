#include "tool_input.h"

#include "platform/sound/sound.h"
#include "platform/sound/sound_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toolinput {

bool isHelpOption(const std::string& arg) { return arg == "-h" || arg == "--help"; }

std::string unreadableText(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return path + ": " + std::strerror(errno);
    struct stat info = {};
    const int error = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    ::close(fd);
    return error != 0 ? path + ": " + std::strerror(error) : std::string();
}

std::string notAudioText(const std::string& path) { return path + ": not an audio file the program can read"; }

int checkAudioInput(const std::string& path)
{
    const std::string unreadable = unreadableText(path);
    if (!unreadable.empty()) {
        std::fprintf(stderr, "%s\n", unreadable.c_str());
        return kExitUsage;
    }
    const snd::Handle stream = snd::streamCreateFile(path, snd::kDecode | snd::kFloat);
    if (!stream) {
        std::fprintf(stderr, "%s\n", notAudioText(path).c_str());
        return kExitFailed;
    }
    snd::streamFree(stream);
    return 0;
}

void reportUnknownOption(const char* tool, const std::string& option)
{
    std::fprintf(stderr, "%s: unknown option %s\n", tool, option.c_str());
}

void useHomeFolder(const std::string& root)
{
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
}

}  // namespace toolinput
