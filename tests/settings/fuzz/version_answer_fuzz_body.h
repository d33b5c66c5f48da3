#pragma once
// One fuzz input for the update server's version answer reader, shared by the
// libFuzzer target and the corpus replay test. Whatever the bytes, the reader
// keeps its promises: a refused answer says why; an accepted one came from at
// most 4 KiB, offers a version word of at most 99 characters, and a newer one
// names either no installer or a plain file name.
#include "settings/version_answer.h"

#include <cstddef>
#include <cstdint>

namespace version_answer_fuzz {

inline bool checkInput(const std::uint8_t* data, std::size_t size)
{
    using dj::common::VersionAnswer;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& own : {QStringLiteral("2.0.99 build 4563"), QStringLiteral("1.0")}) {
        const VersionAnswer answer = dj::common::read_version_answer(own, bytes);
        if (answer.outcome == VersionAnswer::Unreadable) {
            if (answer.reason.isEmpty())
                return false;
            continue;
        }
        if (bytes.size() > dj::common::kMaxVersionAnswerBytes || answer.version.isEmpty()
            || answer.version.size() > dj::common::kMaxVersionWordLength)
            return false;
        if (answer.outcome == VersionAnswer::UpToDate && !answer.setupName.isEmpty())
            return false;
        if (!answer.setupName.isEmpty() && !dj::common::is_plain_file_name(answer.setupName))
            return false;
    }
    return true;
}

}  // namespace version_answer_fuzz
