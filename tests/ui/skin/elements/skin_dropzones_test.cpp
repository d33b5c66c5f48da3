// The drop zone leaves of the skin: a file dropped on a control laid out on
// a deck, sample slot or sequencer row zone loads it there, a playing deck
// refuses until it pauses, and a deck number dropped on a sample slot asks
// for a sample from that deck.
#include "ui/skin/elements/skin_dropzone_leaves.h"
#include "ui/skin/elements/skin_fixture.h"
#include "ui/skin/elements/skin_leaf_lookup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtWidgets/QLabel>

#include <memory>

namespace {

using dj::view::skin_dropzone_leaves;
using dj::view::skin_dropzones;
using orvane::test::skin::findIn;
using orvane::test::skin::SkinElementsTest;

// Every test starts from a shown window and a file track.wav in a temporary directory. The drops
// carry that file's path, and the load commands must echo it.
class SkinDropzonesTest : public SkinElementsTest {
protected:
    SkinDropzonesTest()
    {
        window.show();
        path = dir.filePath(QStringLiteral("track.wav"));
        // The file is filled with 64 zero bytes, so a real local file stands behind the dropped
        // URL.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(64, '\0'));
    }

    // The zone of this class at 0, 0, 300 x 100 in the window, with a label
    // laid out on it as the forms lay out a part's controls.
    QLabel* zoneWithControl(const QString& leaf)
    {
        const auto* found = findIn(skin_dropzone_leaves(), leaf);
        if (!found) {
            ADD_FAILURE() << "no leaf " << leaf.toStdString();
            return nullptr;
        }
        // The zone is owned through zones. Clearing that list deletes the zone, and the label with
        // it, since the label is the zone's child.
        skin_dropzones* zone = found->make(&window);
        zone->setGeometry(0, 0, 300, 100);
        zone->show();
        auto* control = new QLabel(QStringLiteral("control"), zone);
        control->setGeometry(20, 20, 100, 40);
        control->show();
        zones.emplace_back(zone);
        // Commands and window records left over from building are dropped here, so a test counts
        // only what its own drop causes.
        engine.commands();
        window.received.clear();
        window.relayedErrors.clear();
        return control;
    }

    // Enters and drops on the control; true when the drop was taken.
    bool drop(QWidget* control, QMimeData* data)
    {
        // The data is owned here for the whole exchange. Both events point at it, and it is freed
        // when drop returns.
        std::unique_ptr<QMimeData> owner(data);
        // The point 10, 10 is in the label's coordinates, which is 30, 30 in the zone's. The
        // events therefore reach the control, so the zone has to handle drops aimed at what is
        // laid on it.
        const QPoint at(10, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(control, &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        // The drop starts out refused, so isAccepted ends true only if some handler took it.
        dropped.setAccepted(false);
        QCoreApplication::sendEvent(control, &dropped);
        // settle lets work queued by the drop reach the bench engine before the caller reads its
        // commands.
        engine.settle();
        return dropped.isAccepted();
    }
    // Each call makes a fresh URL list for the temporary file, because drop takes what it is given
    // and frees it.
    QMimeData* file() const
    {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path)});
        return data;
    }

    QTemporaryDir dir;
    QString path;
    std::vector<std::unique_ptr<skin_dropzones>> zones;
};

TEST_F(SkinDropzonesTest, AFileDroppedOnAControlLoadsTheZonesDeckSlotOrRow)
{
    struct Case {
        const char* leaf;
        dj::UIActionEnum action;
        int channel;
    };
    // Each zone sends its own action on its own channel. The deck zone loads on 1, deck 2's third
    // sample slot on 2003, and deck 1's fourth sequencer row on 10004.
    const Case cases[] = {
        {"deck1_dropzone", dj::ACTION_load, 1},
        {"deck2_sample3_dropzone", dj::ACTION_sample_load, 2003},
        {"deck1_arranger_sample4_dropzone", dj::ACTION_arranger_sample_load, 10004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaf);
        QLabel* control = zoneWithControl(QString::fromLatin1(c.leaf));
        EXPECT_TRUE(drop(control, file()));
        // The window must record exactly one action, and the engine must get exactly one command
        // carrying the file's path.
        ASSERT_EQ(window.received.size(), 1u);
        EXPECT_EQ(window.received[0].action, c.action);
        EXPECT_EQ(window.received[0].channel, c.channel);
        const auto sent = engine.commands();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].action, c.action);
        EXPECT_EQ(sent[0].channel, c.channel);
        EXPECT_EQ(sent[0].value.text, path);
        // The case's zone is removed here, so the next case's zone, placed at the same spot, is
        // the only one to receive its drop.
        zones.clear();
    }
}

TEST_F(SkinDropzonesTest, APlayingDeckRefusesTheDropUntilItPauses)
{
    QLabel* control = zoneWithControl(QStringLiteral("deck1_dropzone"));
    // Once deck 1 reports playing, the drop is refused and nothing is sent. A single track load
    // error with the text below is relayed instead.
    engine.report(dj::AUDIO_play, 1, QVariant());
    EXPECT_FALSE(drop(control, file()));
    EXPECT_TRUE(window.received.empty());
    EXPECT_TRUE(engine.commands().empty());
    ASSERT_EQ(window.relayedErrors.size(), 1u);
    EXPECT_EQ(window.relayedErrors[0].code, dj::DJERROR_track_load);
    EXPECT_EQ(window.relayedErrors[0].value.value<dj::UIDJError>().text,
              QStringLiteral("Playing Deck 1, Stop deck to load a new Track!"));

    // After the pause report, the same drop loads the file on channel 1.
    engine.report(dj::AUDIO_pause, 1, QVariant());
    EXPECT_TRUE(drop(control, file()));
    const auto sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, dj::ACTION_load);
    EXPECT_EQ(sent[0].channel, 1);
    EXPECT_EQ(sent[0].value.text, path);
}

TEST_F(SkinDropzonesTest, ADeckNumberDroppedOnASampleSlotAsksForASampleFromThatDeck)
{
    QLabel* control = zoneWithControl(QStringLiteral("deck1_sample2_dropzone"));
    // The plain text "1" dropped on deck 1's second sample slot becomes a drag2sample command on
    // channel 1 with the value 1002.
    auto* number = new QMimeData;
    number->setText(QStringLiteral("1"));
    EXPECT_TRUE(drop(control, number));
    const auto sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, dj::ACTION_drag2sample);
    EXPECT_EQ(sent[0].channel, 1);
    EXPECT_EQ(sent[0].value.value, 1002.0);

    // A deck zone takes no number.
    zones.clear();
    QLabel* deck = zoneWithControl(QStringLiteral("deck2_dropzone"));
    auto* again = new QMimeData;
    again->setText(QStringLiteral("1"));
    // The drop's result goes unchecked here; the only requirement is that a deck zone sends no
    // command at all.
    drop(deck, again);
    EXPECT_TRUE(engine.commands().empty());
}

}  // namespace
