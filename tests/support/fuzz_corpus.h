#pragma once
// Replays a fuzz target's stored corpus as an ordinary test, so that builds
// without libFuzzer (GCC) still run every input through the target's body.
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

namespace orvane::test {

// Runs `check` (the fuzz body: false on a broken promise) on every file of
// `folder`, in name order; a folder without inputs fails.
template <typename Check>
void replayFuzzCorpus(const QString& folder, Check check)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << "no corpus in " << folder.toStdString();
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray data = file.readAll();
        EXPECT_TRUE(check(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())))
            << folder.toStdString() << "/" << name.toStdString();
    }
}

} // namespace orvane::test
