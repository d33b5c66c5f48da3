/*
 * Backs the command-line tools' checks of their input. A path first goes through the program's
 * outside-file opener, which takes only regular files, and is then test-decoded as a float stream;
 * each failure becomes a message on standard error and an exit code. The same decoder also
 * measures a file's length, and the tools' HOME and XDG folders can be pointed at another root.
 */
#include "tool_input.h"

#include "app/base/outside_input.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_file.h"

#include <cstdlib>
#include <cstdio>

namespace toolinput {

bool isHelpOption(const std::string& arg) { return arg == "-h" || arg == "--help"; }

std::string unreadableText(const std::string& path)
{
    // The check every outside file of the program goes through (imports,
    // settings): only a regular file is opened, and never so that it blocks.
    QFile file;
    QString error;
    // Only the Opened outcome counts as readable; every other outcome reports the opener's error
    // text.
    if (dj::openRegularFile(QString::fromLocal8Bit(path.c_str()), file, error) == dj::OutsideOpen::Opened)
        return std::string();
    return path + ": " + error.toLocal8Bit().toStdString();
}

std::string notAudioText(const std::string& path) { return path + ": not an audio file the program can read"; }

int checkAudioInput(const std::string& path)
{
    const std::string unreadable = unreadableText(path);
    if (!unreadable.empty()) {
        std::fprintf(stderr, "%s\n", unreadable.c_str());
        return kExitUsage;
    }
    // Decoding only proves that the file is audio, so the stream is freed straight away.
    const snd::Handle stream = snd::streamCreateFile(path, snd::kDecode | snd::kFloat);
    if (!stream) {
        std::fprintf(stderr, "%s\n", notAudioText(path).c_str());
        return kExitFailed;
    }
    snd::streamFree(stream);
    return 0;
}

double lengthInSeconds(const std::string& path)
{
    // The decoder turns the channel's length in bytes into seconds for this stream's format; -1
    // marks a file that did not open.
    const snd::Handle stream = snd::streamCreateFile(path, snd::kDecode | snd::kFloat | snd::kPrescan);
    if (!stream)
        return -1.0;
    const double seconds = snd::channelBytes2Seconds(stream, snd::channelGetLength(stream));
    snd::streamFree(stream);
    return seconds;
}

void reportUnknownOption(const char* tool, const std::string& option)
{
    std::fprintf(stderr, "%s: unknown option %s\n", tool, option.c_str());
}

void useHomeFolder(const std::string& root)
{
    // Existing values are overwritten, and XDG_DOCUMENTS_DIR is removed rather than redirected.
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
}

}  // namespace toolinput
