// The drop zone with the real engine: files dragged onto deck 1's zone are
// loaded by the engine, or refused with its error while the deck keeps what
// it holds.
#include "ui/support/views_real_engine.h"

#include "ui/elements/dropzone_view.h"

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtWidgets/QLabel>

namespace {

using orvane::test::views::TestWindow;

// Runs the drop zone against the real engine: SetUp puts a label and a deck 1 zone in the base
// fixture's window, and each test drops files and waits for the engine's relayed reports or
// errors.
class DropzoneEngineTest : public orvane::test::views::RealEngineViewsTest {
protected:
    void SetUp() override
    {
        RealEngineViewsTest::SetUp();
        // The base SetUp can fail fatally and leave the window unusable, so nothing is built on it
        // in that case.
        if (HasFatalFailure())
            return;
        // The label is made before the zone, so the zone lies over the label's top-left 200 x 100
        // area.
        label = new QLabel(window.get());
        label->setGeometry(0, 0, 400, 200);
        auto* zone = new dj::view::dropzone_view(window.get(), QStringLiteral("1;20"));
        zone->setGeometry(0, 0, 200, 100);
        zone->show();
        window->show();
    }
    // Drags onto the label, not the zone, at (20, 20), a point inside the zone's area; the mime
    // data lives on the stack for the whole call, and the result is whether the drop was accepted.
    bool dropFile(const QString& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        return orvane::test::views::dragAndDrop(label, &data, QPoint(20, 20));
    }
    bool waitForError(dj::DJErrorEnum code, int channel)
    {
        // Polls for up to 20000 ms; any relayed error with this code and channel counts, including
        // one relayed before the call.
        return QTest::qWaitFor(
            [&] {
                for (const TestWindow::Relayed& e : window->relayedErrors)
                    if (e.code == code && e.channel == channel)
                        return true;
                return false;
            },
            20000);
    }

    QLabel* label = nullptr;
};

TEST_F(DropzoneEngineTest, DroppedWavIsLoadedOnTheDeck)
{
    const QString track = wavFile(QStringLiteral("dropped.wav"));
    ASSERT_TRUE(dropFile(track));
    ASSERT_TRUE(waitForReport(dj::AUDIO_track_loaded, 1));
    // Every track-loaded report for deck 1 must carry the path that was dropped.
    for (const TestWindow::Relayed& r : window->relayedProperties)
        if (r.code == dj::AUDIO_track_loaded && r.channel == 1) {
            EXPECT_EQ(r.value.toString(), track);
        }
    EXPECT_TRUE(onDeck<bool>(1, [](dj::audio::BassStream& d) { return d.isTrackLoaded(); }));
    EXPECT_FALSE(onDeck<bool>(2, [](dj::audio::BassStream& d) { return d.isTrackLoaded(); }));
}

TEST_F(DropzoneEngineTest, DroppedNonAudioFileIsRefusedWithTheEnginesError)
{
    // The name ends in .wav but the contents are text, so the engine cannot accept the file by its
    // extension alone.
    const QString notes = files.filePath(QStringLiteral("notes.wav"));
    const QByteArray text("These are notes, not sound.\n");
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    ASSERT_TRUE(dropFile(notes));
    ASSERT_TRUE(waitForError(dj::DJERROR_track_load, 1));
    // The last relayed error is the one compared, so no other error may follow the load error.
    const auto error = window->relayedErrors.back().value.value<dj::UIDJError>();
    EXPECT_EQ(error, (dj::UIDJError{dj::DJERROR_track_load, QStringLiteral("Unsupported file format."), 95, 1}));
    // Lets any queued load report arrive before checking that there were none.
    QCoreApplication::processEvents();
    EXPECT_EQ(reportCount(dj::AUDIO_track_loaded, 1), 0);
    EXPECT_FALSE(onDeck<bool>(1, [](dj::audio::BassStream& d) { return d.isTrackLoaded(); }));
    // The file is left as it was, and the deck takes the next good drop.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text);
    file.close();
    // A second, valid drop shows the refusal left deck 1 able to load.
    const QString track = wavFile(QStringLiteral("after.wav"));
    ASSERT_TRUE(dropFile(track));
    ASSERT_TRUE(waitForReport(dj::AUDIO_track_loaded, 1));
    EXPECT_TRUE(onDeck<bool>(1, [](dj::audio::BassStream& d) { return d.isTrackLoaded(); }));
}

}  // namespace
