// The command entry: target deck of each channel, the gate of the question
// box, and the family every action value reaches.
#include "audio/engine/frame/engine_test_support.h"

#include "library/db/playlist_database.h"

#include <QtWidgets/QMessageBox>

#include <utility>

namespace orvane::test::engine {
namespace {

using dj::audio::BassStream;
using dj::audio::CommandFamily;

// One call seen by the probe: the family, action, channel and deck the entry chose.
struct Reached {
    CommandFamily family;
    int action;
    int channel;
    BassStream* deck;
};

class CommandFrameTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        makeEngine();
        // The probe runs in the engine thread; command blocks, so `reached` is read only after the
        // call has returned.
        engine->setCommandProbe([this](CommandFamily f, dj::UIActionEnum a, int c, BassStream* d,
                                       const dj::control_value&) {
            reached.push_back({f, int(a), c, d});
        });
    }
    // The deck a deck command on this channel reaches (the probe runs in the
    // engine thread; read after the blocking call).
    BassStream* target(int channel)
    {
        // Play serves as the deck command here. A channel without a deck still reaches the probe
        // once, with a null deck, so exactly one entry is expected.
        reached.clear();
        command(dj::ACTION_play, channel);
        EXPECT_EQ(reached.size(), 1u);
        return reached.empty() ? nullptr : reached.front().deck;
    }
    std::vector<Reached> reached;
};

TEST_F(CommandFrameTest, ChannelsResolveToTheirDeck)
{
    struct Case {
        int channel;
        int deck;  // 0: none
    };
    // 1 and 2 map directly, −1 maps to deck 1, 100000 to 199999 map to deck 1, and 200000 to
    // 299999 map to deck 2. Everything else has no deck; for example, 150000 goes to deck 1 and
    // 300000 to none.
    const Case cases[] = {
        {1, 1},      {2, 2},      {-1, 1},     {100000, 1}, {150000, 1}, {199999, 1}, {200000, 2},
        {299999, 2}, {300000, 0}, {3, 0},      {1001, 0},   {2004, 0},   {10000, 0},  {20001, 0},
        {99999, 0},  {-2, 0},     {-100000, 0},
    };
    for (const Case& c : cases) {
        BassStream* deck = target(c.channel);
        EXPECT_EQ(deck ? deck->getId() : 0, c.deck) << "channel " << c.channel;
    }
}

TEST_F(CommandFrameTest, ChannelZeroPicksAnEmptyDeckElseAStoppedOne)
{
    // Channel 0 prefers an empty deck, then a loaded stopped one, and yields null when both decks
    // play.
    EXPECT_EQ(target(0), decks[0]) << "both empty: deck 1";
    decks[0]->trackLoaded = true;
    EXPECT_EQ(target(0), decks[1]) << "deck 1 loaded, deck 2 empty";
    decks[1]->trackLoaded = true;
    decks[0]->playing = true;
    EXPECT_EQ(target(0), decks[1]) << "both loaded, deck 1 playing";
    decks[1]->playing = true;
    EXPECT_EQ(target(0), nullptr) << "both playing";
    decks[0]->playing = false;
    // No earlier choice is remembered: once deck 1 stops, channel 0 finds it again.
    EXPECT_EQ(target(0), decks[0]) << "the next channel-0 command searches again";
    inEngine([&] { EXPECT_EQ(engine->setInactiveDeck(), decks[0]); });
}

TEST_F(CommandFrameTest, TheOpenQuestionDropsEveryCommandUntilItsAnswer)
{
    // No box is shown: the relay is not asked.
    QObject::disconnect(engine.get(), &dj::audio::BassControl::show_messageBox, nullptr, nullptr);
    inEngine([&] {
        // The question is opened with id 7; the answer below carries the same id.
        engine->showQuestion(QMessageBox::Question, QStringLiteral("Automix"), QStringLiteral("Start?"),
                             QMessageBox::Yes | QMessageBox::No, 7);
    });
    log.take();
    // Every action on every channel, including channel 0, must be dropped while the question is
    // open: no probe entry, and no deck calls.
    for (int a : {int(dj::ACTION_play), int(dj::ACTION_pause), int(dj::ACTION_crossfader), int(dj::ACTION_automix),
                  int(dj::ACTION_effect_select), int(dj::ACTION_close)}) {
        for (int channel : {0, 1, 2, -1, 100000})
            command(dj::UIActionEnum(a), channel);
    }
    EXPECT_TRUE(reached.empty());
    EXPECT_EQ(decks[0]->callCount(), 0) << "not even channel 0 is resolved";
    EXPECT_EQ(decks[1]->callCount(), 0);

    inEngine([&] { engine->receive_messageBox_res(QMessageBox::No, 7); });
    // Even a No answer reopens the gate for commands.
    EXPECT_EQ(target(1), decks[0]) << "the answer opens the gate, whatever it is";
    EXPECT_TRUE(log.take().empty());
}

TEST_F(CommandFrameTest, EveryActionReachesItsFamilyOnly)
{
    struct Row {
        CommandFamily family;
        std::vector<std::pair<int, int>> ranges;
    };
    // Ranges of action numbers per family, inclusive at both ends.
    const Row rows[] = {
    {CommandFamily::transport, {{9, 9}, {11, 12}, {14, 16}, {58, 63}, {66, 66}, {68, 68}, {115, 116}, {125, 126}, {144, 144}, {175, 175}}},
    {CommandFamily::loops, {{49, 57}, {163, 163}, {190, 191}, {200, 200}}},
    {CommandFamily::tempo, {{13, 13}, {29, 32}, {69, 69}, {111, 112}, {141, 142}, {150, 152}, {174, 174}, {192, 192}, {198, 199}}},
    {CommandFamily::mixer, {{20, 25}, {33, 45}, {135, 137}, {182, 182}, {188, 189}, {208, 208}}},
    {CommandFamily::effects, {{48, 48}, {95, 98}, {117, 124}, {167, 171}, {180, 180}, {183, 183}, {187, 187}}},
    {CommandFamily::samples, {{99, 107}, {127, 132}, {140, 140}, {148, 149}, {164, 165}, {201, 201}, {204, 204}}},
    {CommandFamily::tracks, {{18, 19}, {84, 86}, {110, 110}, {114, 114}, {134, 134}, {166, 166}, {202, 203}, {210, 211}}},
    {CommandFamily::panels, {{1, 1}, {67, 67}, {76, 76}, {93, 93}, {113, 113}, {143, 143}, {145, 147}, {154, 157}, {162, 162}, {177, 179}, {181, 181}, {184, 186}, {194, 197}, {206, 206}}},
    {CommandFamily::ignored, {{2, 8}, {10, 10}, {17, 17}, {26, 28}, {46, 47}, {64, 65}, {70, 75}, {77, 83}, {87, 92}, {94, 94}, {108, 109}, {133, 133}, {138, 139}, {153, 153}, {158, 161}, {172, 173}, {176, 176}, {193, 193}, {205, 205}, {207, 207}, {209, 209}}},
    };
    // Every slot starts value-initialized; a slot already holding a family fails the duplicate
    // check.
    std::array<CommandFamily, dj::UIActionCount> expected{};
    int listed = 0;
    for (const Row& row : rows) {
        for (auto [first, last] : row.ranges) {
            for (int a = first; a <= last; ++a, ++listed) {
                EXPECT_EQ(expected[std::size_t(a)], CommandFamily::none) << "action " << a << " listed twice";
                expected[std::size_t(a)] = row.family;
            }
        }
    }
    // 211 listed numbers, covering 1 to 211 once each; action 0 stays unlisted.
    EXPECT_EQ(listed, 211);

    // Runs one past the table, where UIActionCount itself must map to none.
    for (int a = 0; a <= dj::UIActionCount; ++a) {
        const CommandFamily want = a < dj::UIActionCount ? expected[std::size_t(a)] : CommandFamily::none;
        EXPECT_EQ(dj::audio::commandFamilyOf(a), want) << "action " << a;
        reached.clear();
        command(dj::UIActionEnum(a), 1);
        if (want == CommandFamily::none || want == CommandFamily::ignored) {
            EXPECT_TRUE(reached.empty()) << "action " << a;
        } else {
            // mix_load on a deck is handled as load, pitch_bend on a stopped
            // deck as scratch_touchwheel: a second command of the entry.
            const bool bend = a == dj::ACTION_pitch_bend;
            // mix_load and pitch_bend each enter the command entry a second time, so they expect
            // two probe records.
            const std::size_t derived = a == dj::ACTION_mix_load || bend ? 1u : 0u;
            ASSERT_EQ(reached.size(), 1u + derived) << "action " << a;
            if (derived) {
                EXPECT_EQ(reached[1].action, bend ? dj::ACTION_scratch_touchwheel : dj::ACTION_load);
            }
            EXPECT_EQ(reached[0].family, want) << "action " << a;
            EXPECT_EQ(reached[0].action, a);
            EXPECT_EQ(reached[0].channel, 1);
            EXPECT_EQ(reached[0].deck, decks[0]);
        }
    }
    EXPECT_EQ(dj::audio::commandFamilyOf(-1), CommandFamily::none);
    // The library object is the start-up's to make, in the GUI thread: no
    // command made it in the engine thread, which ends before it.
    EXPECT_EQ(dj::dbase::HPlaylistDatabase::existingInstance(), nullptr);
}

TEST_F(CommandFrameTest, ActionsWithoutHandlerTouchNoDeckAndSendNothing)
{
    // Four numbers outside the table, plus every ignored action: 53 of them per the table above.
    std::vector<int> silent = {0, dj::UIActionCount, 1000, -5};
    for (int a = 1; a < dj::UIActionCount; ++a) {
        if (dj::audio::commandFamilyOf(a) == CommandFamily::ignored)
            silent.push_back(a);
    }
    EXPECT_EQ(silent.size(), 4u + 53u);
    for (int a : silent) {
        // Includes −1 and 1001 so that both resolved and unresolved channels are exercised.
        for (int channel : {1, 2, -1, 1001})
            command(dj::UIActionEnum(a), channel);
    }
    EXPECT_TRUE(reached.empty());
    EXPECT_EQ(decks[0]->callCount(), 0);
    EXPECT_EQ(decks[1]->callCount(), 0);
    EXPECT_TRUE(log.take().empty());
}

} // namespace
} // namespace orvane::test::engine
