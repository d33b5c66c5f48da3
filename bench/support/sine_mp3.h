#pragma once
// A 5-minute stereo MP3 of a 220 Hz sine at 44.1 kHz and 192 kbit/s, made
// once by the ffmpeg command in the temporary folder under `name`; an empty
// path when ffmpeg fails.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace orvane::bench {

inline std::filesystem::path fiveMinuteSineMp3(const std::string& name)
{
    const std::filesystem::path mp3 = std::filesystem::temp_directory_path() / name;
    if (std::filesystem::exists(mp3))
        return mp3;
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                                "'sine=frequency=220:duration=300' -ac 2 -ar 44100 -b:a 192k '" +
                                mp3.string() + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    return mp3;
}

}  // namespace orvane::bench
