// The debug line written for a failed sound layer call.
#include "audio/engine/types/error_line.h"

#include "platform/sound/sound.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace {

// Collects every Qt message while a test runs. The fixture installs capture as the message handler
// in SetUp and restores the earlier handler in TearDown, so each test can compare the exact lines
// written by the error printers.
QStringList captured;

void capture(QtMsgType, const QMessageLogContext&, const QString& text)
{
    captured << text;
}

class ErrorLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        captured.clear();
        previous_ = qInstallMessageHandler(capture);
    }
    void TearDown() override { qInstallMessageHandler(previous_); }

private:
    QtMessageHandler previous_ = nullptr;
};

TEST_F(ErrorLine, NamesTheCallAndTheLayersErrorOfThisThread)
{
    // A freed stream handle makes channelPlay fail and leaves BadHandle as this thread's last
    // error, which the printed line must report as its trailing number.
    snd::deviceSet(snd::kNoSoundDevice);
    const snd::Handle stream = snd::streamCreatePush(44100, 2, snd::kFloat | snd::kDecode);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(snd::streamFree(stream));
    ASSERT_FALSE(snd::channelPlay(stream));
    ASSERT_EQ(snd::lastError(), snd::Error::BadHandle);

    dj::audio::PrintBassError(QStringLiteral("setMicVolume"), QStringLiteral("BassControl_Volumes"), 367);

    EXPECT_EQ(captured, QStringList{QStringLiteral(
                            "\"setMicVolume\" Bass Error  \"BassControl_Volumes\" ( 367 ): 1")});
}

TEST_F(ErrorLine, TheAsioLineNamesOnlyTheCall)
{
    dj::audio::PrintBassAsioError(QStringLiteral("openDevice"), QStringLiteral("BassControl"), 12);
    // Unlike the plain error line, the Asio line carries no component name, line number or error
    // code.
    EXPECT_EQ(captured, QStringList{QStringLiteral("\"openDevice\" Bass Asio Error:")});
}

} // namespace
