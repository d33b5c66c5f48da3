#pragma once
// What every command-line tool says about its input file and its options, and
// the exit codes that go with it:
//   a missing or unreadable file    "<file>: <the system's reason>", exit 2
//   a named pipe, a device          "<file>: it is not a regular file", exit 2
//   (what the program's imports skip; never opened, so never waited on)
//   an unknown option               "<tool>: unknown option <option>", exit 2
//   a file that does not decode     "<file>: not an audio file the program can read", exit 1
#include <string>

namespace toolinput {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// True for -h and --help.
bool isHelpOption(const std::string& arg);

// Empty when `path` names a regular file this process can open for reading;
// otherwise "<path>: <the reason>" in the words of the program's own check of
// outside files (a folder, a pipe or a device is refused without waiting).
std::string unreadableText(const std::string& path);

// "<path>: not an audio file the program can read".
std::string notAudioText(const std::string& path);

// Checks that `path` can be read and decodes as audio. 0 when it does;
// otherwise the reason is printed on standard error and the exit code
// (kExitUsage or kExitFailed) is returned.
int checkAudioInput(const std::string& path);

// The file's length in seconds as the decks and the sample slots read it, or
// -1 when it cannot be decoded.
double lengthInSeconds(const std::string& path);

// Prints "<tool>: unknown option <option>" on standard error.
void reportUnknownOption(const char* tool, const std::string& option);

// Points HOME and the XDG configuration and data folders at `root` (a fresh
// temporary folder), so a tool's library and settings never touch the user's.
void useHomeFolder(const std::string& root);

}  // namespace toolinput
