// Replays the JSON reader's fuzz corpus (tests/app/base/fuzz/corpus) as an
// ordinary test, so that builds without libFuzzer still run every input.
#include "app/base/fuzz/json_reader_fuzz_body.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QDir corpusFolder()
{
    // From the build: __FILE__ may be relative to the build folder (ccache).
    return QDir(QStringLiteral(ORVANE_JSON_FUZZ_CORPUS));
}

TEST(JsonFuzzCorpus, EveryInputIsReadSafelyAndSurvivesARoundTrip)
{
    const QDir folder = corpusFolder();
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << "no corpus in " << folder.path().toStdString();
    for (const QString& name : names) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray data = file.readAll();
        EXPECT_TRUE(json_fuzz::checkInput(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                          std::size_t(data.size())))
            << name.toStdString();
    }
}

} // namespace
