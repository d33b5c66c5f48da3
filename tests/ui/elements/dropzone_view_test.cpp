// The drop zone: drags made as a person makes them (a QMimeData in drag and
// drop events sent to a widget under the zone, through the application's
// filters), and what reaches the engine's command entry or the window's
// error relay.
#include "ui/support/views_bench.h"

#include "platform/sound/file_fixtures.h"
#include "ui/elements/button_view.h"
#include "ui/elements/dropzone_view.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

using dj::view::dropzone_view;
using orvane::test::views::BenchEngine;
using orvane::test::views::Command;
using orvane::test::views::TestWindow;

// A stage of 400 x 200 inside the window, a label covering it (made before
// the zone) and the zone over its top-left 200 x 100.
class DropzoneTest : public ::testing::Test {
protected:
    // Connects the bench engine to the window before the window is shown.
    DropzoneTest()
    {
        stage = new QWidget(&window);
        stage->setGeometry(0, 0, 400, 200);
        label = new QLabel(stage);
        label->setGeometry(0, 0, 400, 200);
        engine.connect(&window);
        window.show();
    }

    // Reading the engine's commands empties its log, so calling it here, and clearing the window's
    // sent list, leaves each test seeing only what its own drops cause.
    dropzone_view* makeZone(const QString& descriptor)
    {
        auto* zone = new dropzone_view(stage, descriptor);
        zone->setGeometry(0, 0, 200, 100);
        zone->show();
        engine.commands();
        window.sent.clear();
        return zone;
    }

    QString audioFile(const QString& name)
    {
        const QString path = dir.filePath(name);
        // Writes a short 16-bit WAV into the temporary folder, so the path exists and is readable.
        orvane::test::sound::writeWav16(path.toStdString(), 1, 441, orvane::test::sound::rampSample);
        return path;
    }

    // Enters, moves and drops at `point` of the label; true when the drop was
    // accepted.
    bool drop(QMimeData* data, QPoint point = QPoint(10, 10), QWidget* target = nullptr)
    {
        // Takes ownership of the freshly allocated mime data, so it is freed after the drag
        // whatever the outcome.
        std::unique_ptr<QMimeData> owner(data);
        // With no target given, the drag goes to the label under the zone.
        const bool accepted = orvane::test::views::dragAndDrop(target ? target : label, data, point);
        // Lets the engine work through what the drop sent before the test reads its commands.
        engine.settle();
        return accepted;
    }

    static QMimeData* urls(const QList<QUrl>& list)
    {
        auto* data = new QMimeData;
        data->setUrls(list);
        return data;
    }
    static QMimeData* text(const QString& value)
    {
        auto* data = new QMimeData;
        data->setText(value);
        return data;
    }

    BenchEngine engine;
    TestWindow window;
    QWidget* stage = nullptr;
    QLabel* label = nullptr;
    QTemporaryDir dir;
};

TEST_F(DropzoneTest, FileDropsReachTheEngineAsLoadsOfTheFirstPathOnly)
{
    struct Case {
        QString descriptor;
        dj::UIActionEnum action;
        int channel;
        // Whether the dropped path is also expected in the command value's extra field; the table
        // sets this only for the two zones that are not "1;20".
        bool pathInVariant;
    };
    // The descriptor's first number becomes the command's channel, and its size chooses the load
    // action.
    const Case cases[] = {
        {"1;20", dj::ACTION_load, 1, false},
        {"1002;0", dj::ACTION_sample_load, 1002, true},
        {"10003;0", dj::ACTION_arranger_sample_load, 10003, true},
    };
    const QString first = audioFile("first.wav");
    const QString second = audioFile("second.wav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptor.toStdString());
        // Owned per row, so each zone is deleted before the next is made over the same area.
        std::unique_ptr<dropzone_view> zone(makeZone(c.descriptor));
        // The list holds a second file twice; only the first entry may be loaded.
        QList<QUrl> list{QUrl::fromLocalFile(first), QUrl::fromLocalFile(second), QUrl::fromLocalFile(second)};
        EXPECT_TRUE(drop(urls(list)));
        const auto sent = engine.commands();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].action, c.action);
        EXPECT_EQ(sent[0].channel, c.channel);
        EXPECT_EQ(sent[0].value.kind, dj::VALUE_string);
        EXPECT_EQ(sent[0].value.text, first);
        EXPECT_EQ(sent[0].value.extra, c.pathInVariant ? QVariant(first) : QVariant());
    }
}

TEST_F(DropzoneTest, APlayingDeckRefusesDropsUntilItPauses)
{
    makeZone("1;20");
    const QString file = audioFile("track.wav");
    // Marks deck 1 as playing, which makes the zone refuse the drop.
    engine.report(dj::AUDIO_play, 1, QVariant());
    EXPECT_FALSE(drop(urls({QUrl::fromLocalFile(file)})));
    EXPECT_TRUE(engine.commands().empty());
    ASSERT_EQ(window.relayedErrors.size(), 1u);
    EXPECT_EQ(window.relayedErrors[0].code, dj::DJERROR_track_load);
    EXPECT_EQ(window.relayedErrors[0].channel, 1);
    const auto error = window.relayedErrors[0].value.value<dj::UIDJError>();
    EXPECT_EQ(error.kind, 8);
    EXPECT_EQ(error.text, QStringLiteral("Playing Deck 1, Stop deck to load a new Track!"));
    EXPECT_EQ(error.priority, 95);
    EXPECT_EQ(error.channel, 1);

    // Deck 1 is paused while deck 2 starts, so a playing other deck does not block deck 1's zone.
    engine.report(dj::AUDIO_pause, 1, QVariant());
    engine.report(dj::AUDIO_play, 2, QVariant());
    EXPECT_TRUE(drop(urls({QUrl::fromLocalFile(file)})));
    const auto sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, dj::ACTION_load);
}

// Whatever cannot be loaded gives the missing-file text and loads nothing.
TEST_F(DropzoneTest, HostileUrlsGiveTheMissingFileTextAndLoadNothing)
{
    makeZone("1;20");
    const QString gone = audioFile("gone.wav");
    QFile::remove(gone);
    // A folder whose name ends in .wav must not pass as a file.
    const QString folder = dir.filePath("folder.wav");
    QDir().mkpath(folder);
    const QString locked = audioFile("locked.wav");
    // Removes every permission from the file; the check below keeps this row only where that
    // really makes it unreadable.
    QFile::setPermissions(locked, QFileDevice::Permissions());
    const bool lockedIsUnreadable = !QFileInfo(locked).isReadable();  // root reads everything
    struct Case {
        QUrl url;
        QString path;
    };
    // A remote URL has no local path, so its expected message holds an empty path.
    std::vector<Case> cases{{QUrl::fromLocalFile(gone), gone},
                            {QUrl("https://example.com/track.mp3"), QString()},
                            {QUrl::fromLocalFile(folder), folder}};
    if (lockedIsUnreadable)
        cases.push_back({QUrl::fromLocalFile(locked), locked});
    // The window passes the error on (the alert zone shows it); no command
    // that loads reaches the engine.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        window.sent.clear();
        EXPECT_TRUE(drop(urls({c.url})));
        // The engine may see the browser error, but nothing that loads.
        for (const Command& command : engine.commands())
            EXPECT_EQ(command.action, dj::ACTION_browser_error);
        // Exactly one browser error goes out on the zone's channel, carrying the path in its
        // message text.
        ASSERT_EQ(window.sent.size(), 1u);
        EXPECT_EQ(window.sent[0].action, dj::ACTION_browser_error);
        EXPECT_EQ(window.sent[0].channel, 1);
        EXPECT_EQ(window.sent[0].value.kind, dj::VALUE_auto);
        EXPECT_EQ(window.sent[0].value.text, QStringLiteral("File %1 does not exist. Please relocate.").arg(c.path));
    }
    window.sent.clear();
    drop(urls({QUrl("https://example.com/x")}));
    ASSERT_EQ(window.sent.size(), 1u);
    // The empty path leaves two spaces between "File" and "does".
    EXPECT_EQ(window.sent[0].value.text, QStringLiteral("File  does not exist. Please relocate."));
}

TEST_F(DropzoneTest, AHugeUrlListLoadsOnlyItsFirstFile)
{
    makeZone("1;20");
    const QString file = audioFile("one.wav");
    QList<QUrl> list;
    // Only entry 0 exists; the other 19999 paths name files never written.
    for (int i = 0; i < 20000; ++i)
        list.append(QUrl::fromLocalFile(i == 0 ? file : dir.filePath(QString::number(i))));
    EXPECT_TRUE(drop(urls(list)));
    const auto sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, dj::ACTION_load);
    EXPECT_EQ(sent[0].value.text, file);
}

TEST_F(DropzoneTest, AFileNameWithABackslashLoads)
{
    makeZone("1;20");
    // The backslash is part of the file name, and the load must carry the path exactly as it was
    // written.
    const QString file = audioFile("a\\b.wav");
    EXPECT_TRUE(drop(urls({QUrl::fromLocalFile(file)})));
    const auto sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, dj::ACTION_load);
    EXPECT_EQ(sent[0].value.text, file);
}

TEST_F(DropzoneTest, TextDropsMakeASampleOnlyFromADeckNumberOnASlot)
{
    std::unique_ptr<dropzone_view> slot(makeZone("1002;0"));
    // A deck number dropped as text on slot 1002 asks for a sample: the channel is the deck (1)
    // and the value is the slot's number (1002).
    EXPECT_TRUE(drop(text("1")));
    auto sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, dj::ACTION_drag2sample);
    EXPECT_EQ(sent[0].channel, 1);
    EXPECT_EQ(sent[0].value.value, 1002.0);
    // None of these is a usable deck number, so none sends anything.
    for (const char* other : {"x1", "hello", "0", "-1", ""}) {
        SCOPED_TRACE(other);
        auto* data = text(QString::fromLatin1(other));
        // Empty text may not count as text for the mime data, so the drop is expected to be
        // accepted exactly when hasText() reports text.
        const bool usable = data->hasText();
        EXPECT_EQ(drop(data), usable);
        EXPECT_TRUE(engine.commands().empty());
    }
    // Deletes the slot before making a deck zone, which ignores text drops.
    slot.reset();
    makeZone("2;21");
    EXPECT_TRUE(drop(text("1")));
    EXPECT_TRUE(engine.commands().empty());
}

TEST_F(DropzoneTest, UrlsWinOverTextAndEmptyDragsAreNotTaken)
{
    makeZone("1;20");
    const QString file = audioFile("both.wav");
    auto* both = urls({QUrl::fromLocalFile(file)});
    // With both URLs and text present, the URL decides and the text is not read as a deck number.
    both->setText("1");
    EXPECT_TRUE(drop(both));
    auto sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, dj::ACTION_load);

    auto* neither = new QMimeData;
    // Data with neither URLs nor text is refused.
    neither->setData("application/x-other", "1");
    EXPECT_FALSE(drop(neither));
    EXPECT_TRUE(engine.commands().empty());
}

TEST_F(DropzoneTest, OnlyAVisibleZoneTakesDragsAndOnlyInsideItsArea)
{
    auto* zone = makeZone("1;20");
    const QString file = audioFile("edge.wav");
    // The zone spans x 0..199 and y 0..99, so (199, 99) is its last inside pixel, while (200, 50)
    // and (50, 100) fall just outside.
    EXPECT_TRUE(drop(urls({QUrl::fromLocalFile(file)}), QPoint(199, 99)));
    EXPECT_EQ(engine.commands().size(), 1u);
    drop(urls({QUrl::fromLocalFile(file)}), QPoint(200, 50));
    EXPECT_TRUE(engine.commands().empty());
    drop(urls({QUrl::fromLocalFile(file)}), QPoint(50, 100));
    EXPECT_TRUE(engine.commands().empty());
    // Once hidden, the zone takes no drops, even in its own area.
    zone->hide();
    drop(urls({QUrl::fromLocalFile(file)}));
    EXPECT_TRUE(engine.commands().empty());
}

// Making the zone turns on drops for the widgets already under the stage, except effect-toggle
// buttons; widgets made later keep drops off.
TEST_F(DropzoneTest, DropsAreEnabledUnderTheParentExceptOnEffectToggles)
{
    auto* toggle = new dj::view::button_view(stage, QStringLiteral("test/button;1;toggle_effect;0"));
    auto* other = new dj::view::button_view(stage, QStringLiteral("test/button;1;play_pause;0"));
    ASSERT_EQ(toggle->getDefaultAction(), dj::ACTION_toggle_effect);
    // The toggle refuses drops before any zone exists, and making the zone must not change that.
    ASSERT_FALSE(toggle->acceptDrops());
    makeZone("1;20");
    auto* later = new QWidget(stage);
    EXPECT_FALSE(toggle->acceptDrops());
    EXPECT_TRUE(other->acceptDrops());
    EXPECT_TRUE(label->acceptDrops());
    EXPECT_FALSE(later->acceptDrops());
}

}  // namespace
