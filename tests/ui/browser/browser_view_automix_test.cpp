// The browser's automix controls and mixing a track, through the engine's
// command probe: the automix entries, the fade lengths with their options
// and broadcast, the repeat broadcast, and every way a track is mixed.
#include "browser_engine_actions_fixture.h"

#include "library/models/types/automix_options.h"
#include "ui/browser/icon_button.h"

#include <QtGui/QActionGroup>
#include <QtTest/QSignalSpy>

namespace browser_test {
namespace {

using dj::view::browser_view;

// Adds a lookup that reports a missing entry as a nonfatal failure but still returns null, so a
// caller that dereferences the result must check it or stop first.
class BrowserAutomixTest : public BrowserEngineActionsTest {
protected:
    // The entry, which must exist.
    QAction* mustHave(browser_view* browser, const QString& text)
    {
        QAction* found = entry(browser, text);
        EXPECT_NE(found, nullptr) << text.toStdString();
        return found;
    }
};

TEST_F(BrowserAutomixTest, TheAutomixControlsSendTheirActionsOnTheBrowsersChannel)
{
    browser_view* browser = makeBrowser();
    struct Case {
        const char* control;
        std::function<void()> use;
        dj::UIActionEnum action;
    };
    const Case cases[] = {
        {"&Start Automix", [&] { mustHave(browser, QStringLiteral("&Start Automix"))->trigger(); }, dj::ACTION_automix},
        {"automix button", [&] { browser->button(browser_view::Automix)->click(); }, dj::ACTION_automix},
        {"Continue Automix", [&] { mustHave(browser, QStringLiteral("Continue Automix"))->trigger(); },
         dj::ACTION_automix_continue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // Takes the commands already queued and discards them, so the count below covers only this
        // case's control.
        engine->commands();
        c.use();
        const auto sent = engine->commands(c.action);
        // Exactly one command per use, on channel 0 (the default browser's channel), with an empty
        // value.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].channel, 0);
        EXPECT_EQ(sent[0].value, dj::control_value());
    }
}

TEST_F(BrowserAutomixTest, TheEnginesAutomixStateRelabelsTheEntries)
{
    browser_view* browser = makeBrowser();
    QAction* automix = mustHave(browser, QStringLiteral("&Start Automix"));
    QAction* resume = mustHave(browser, QStringLiteral("Continue Automix"));
    ASSERT_TRUE(automix && resume);
    EXPECT_FALSE(resume->isVisible());

    // The engine reports automix running on channel 0: the entry reads "Stop Automix" and the
    // resume entry stays hidden; once it reports stopped, the entry reads "Start Automix" without
    // the ampersand it started with, and the resume entry shows.
    engine->report(dj::AUDIO_automix, 0, 1);
    EXPECT_EQ(automix->text(), QStringLiteral("Stop Automix"));
    EXPECT_FALSE(resume->isVisible());
    engine->report(dj::AUDIO_automix, 0, 0);
    EXPECT_EQ(automix->text(), QStringLiteral("Start Automix"));
    EXPECT_TRUE(resume->isVisible());
}

TEST_F(BrowserAutomixTest, AFadeLengthSetsTheLibrarysFadeAndTellsTheOtherBrowsers)
{
    browser_view* browser = makeBrowser();
    struct Case {
        const char* item;
        int seconds;
        bool learning;
    };
    // The last case turns learn mode on; it stays on after the loop, and TearDown switches it off.
    const Case cases[] = {{"16s", 16, false}, {"0s", 0, false}, {"8s", 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        dj::global_settings.learn_mode = c.learning;
        // The spy is made after learn mode is set, so it counts only what this case teaches.
        QSignalSpy learned(&dj::global_settings, &dj::app_settings::control_learned);
        engine->commands();
        window->sent.clear();
        QAction* item = mustHave(browser, QLatin1String(c.item));
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_TRUE(item->isChecked());

        // The options go from the library to the engine, learning or not.
        const auto options = engine->commands(dj::ACTION_automix_config);
        ASSERT_EQ(options.size(), 1u);
        EXPECT_EQ(options[0].value.extra.value<dj::AutomixOptions>(), (dj::AutomixOptions{0, c.seconds}));

        // The broadcast goes out, or only to the mapping editor.
        const auto broadcasts = sentOf(dj::ACTION_browser_updateview);
        // Not learning: one broadcast to the other browsers and nothing learned; learning: no
        // broadcast and one control_learned call instead.
        ASSERT_EQ(broadcasts.size(), c.learning ? 0u : 1u);
        ASSERT_EQ(learned.count(), c.learning ? 1 : 0);
        // In a control_learned call, argument 0 is the action and argument 2 the value; the value
        // carries the browser's instance id as text and the chosen item's text as extra, e.g.
        // "8s".
        const dj::control_value value = c.learning ? learned[0][2].value<dj::control_value>() : broadcasts[0].value;
        EXPECT_EQ(c.learning ? learned[0][0].value<dj::UIActionEnum>() : broadcasts[0].action,
                  dj::ACTION_browser_updateview);
        EXPECT_EQ(value.text, browser->instanceId());
        EXPECT_EQ(value.extra.toString(), QLatin1String(c.item));
    }
}

// The browser's own options: mode 0 and the last checked fade length, 4 s
// when none is checked, on the browser's channel; the library's fade stays.
TEST_F(BrowserAutomixTest, TheBrowsersOwnOptionsCarryTheLastCheckedFadeLength)
{
    // A browser on channel 2, so the options must go out on 2 and not on 0.
    browser_view* browser = makeBrowser(QStringLiteral("2"));
    QAction* first = mustHave(browser, QStringLiteral("0s"));
    ASSERT_NE(first, nullptr);
    QActionGroup* group = first->actionGroup();
    ASSERT_NE(group, nullptr);
    // The group is exclusive by default; with no exclusion policy, a case can check none of the
    // items or two at once.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    struct Case {
        std::vector<const char*> checked;
        int seconds;
    };
    // With nothing checked the options carry 4 s; with both "8s" and "2s" checked they carry 8.
    const Case cases[] = {{{"16s"}, 16}, {{"0s"}, 0}, {{}, 4}, {{"8s", "2s"}, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        for (QAction* item : group->actions())
            item->setChecked(false);
        for (const char* text : c.checked)
            mustHave(browser, QLatin1String(text))->setChecked(true);
        // The library's fade is noted first to show that sending the browser's own options leaves
        // it unchanged.
        const int libraryFade = library()->automix().fadeDuration();
        window->sent.clear();

        browser->SendAutomixOptions();
        const auto sent = sentOf(dj::ACTION_automix_config);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].channel, 2);
        EXPECT_EQ(sent[0].value.extra.value<dj::AutomixOptions>(), (dj::AutomixOptions{0, c.seconds}));
        EXPECT_EQ(library()->automix().fadeDuration(), libraryFade);
        // Unlike choosing a fade item, sending the options broadcasts nothing.
        EXPECT_TRUE(sentOf(dj::ACTION_browser_updateview).empty());
    }
}

TEST_F(BrowserAutomixTest, RepeatBroadcastsItsStateInTheParserFlag)
{
    browser_view* browser = makeBrowser();
    QAction* repeat = mustHave(browser, QStringLiteral("Repeat"));
    ASSERT_NE(repeat, nullptr);
    // Triggering the checkable entry toggles it, so the first pass expects the flipped state and
    // the second the original one; the entry ends as it began.
    for (bool state : {!repeat->isChecked(), repeat->isChecked()}) {
        window->sent.clear();
        repeat->trigger();
        ASSERT_EQ(repeat->isChecked(), state);
        // Lets the engine bench finish its queued work before the window's sends are read.
        engine->settle();
        const auto broadcasts = sentOf(dj::ACTION_browser_updateview);
        ASSERT_EQ(broadcasts.size(), 1u);
        EXPECT_EQ(broadcasts[0].channel, 0);
        EXPECT_EQ(broadcasts[0].value.text, browser->instanceId());
        // The repeat broadcast has no extra (a fade broadcast carries the item text there); the
        // state travels only in parser_flag.
        EXPECT_FALSE(broadcasts[0].value.extra.isValid());
        EXPECT_EQ(broadcasts[0].value.parser_flag, state);
    }
}

TEST_F(BrowserAutomixTest, TheLibrarysRepeatFlagFollowsRepeatAtTheNextProperty)
{
    browser_view* browser = makeBrowser();
    QAction* repeat = mustHave(browser, QStringLiteral("Repeat"));
    ASSERT_NE(repeat, nullptr);
    ASSERT_FALSE(repeat->isChecked());
    // A walk over one track: after it comes the same track only with repeat.
    const TrackPtr only = fileTrack(QStringLiteral("Only"));
    show({only});
    // A one-track list set as the playlist, so the track after the start can only be that same
    // track, and only with repeat.
    library()->SetPlaylist(QStringLiteral("/some/list.m3u"), true);
    // Restarts automix on key 0 each time and returns the path of the track it would play next.
    const auto nextAfterStart = [] {
        library()->StartAutomix(0, false);
        return library()->SetNextTrack().mediaInfo.path;
    };

    repeat->trigger();
    ASSERT_TRUE(repeat->isChecked());
    // Just after the toggle, the library still walks without repeat: nothing comes next.
    EXPECT_EQ(nextAfterStart(), QString());
    // Any later engine report, here a pause on deck 1, brings the repeat flag to the library;
    // after it, the only track comes next again.
    engine->report(dj::AUDIO_pause, 1, 0);
    EXPECT_EQ(nextAfterStart(), path(only));
}

// A deck's best-track request: the best match for the deck's track is mixed
// through the table; while automix plays the browser's list only the
// request on the list's key gets through.
TEST_F(BrowserAutomixTest, BestTrackRequestsMixTheBestMatch)
{
    struct Case {
        const char* name;
        const char* browserChannel;
        bool automix;  // on the browser's list, key 0
        dj::AUDIOEnum request;
        int deck;
        dj::UIActionEnum expected;  // ACTION_nothing: nothing
        int expectedChannel;
    };
    const Case cases[] = {
        {"mix on deck 2 while automix runs", "default", true, dj::AUDIO_mix_best_song, 2, dj::ACTION_mix, 0},
        {"load on deck 2 while automix runs", "default", true, dj::AUDIO_load_best_song, 2, dj::ACTION_nothing, 0},
        {"load on deck 1", "default", false, dj::AUDIO_load_best_song, 1, dj::ACTION_mix_load, 1},
        {"load on deck 1 from a channel-1 browser", "1", false, dj::AUDIO_load_best_song, 1, dj::ACTION_mix_load, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browser_view* browser = makeBrowser(QLatin1String(c.browserChannel));
        // Both decks play the reference; the other track is the only match.
        const TrackPtr playing = fileTrack(QStringLiteral("Playing"));
        const TrackPtr next = fileTrack(QStringLiteral("Next"));
        show({playing, next});
        // With both decks on "Playing", "Next" is the only other track in the table, so it must be
        // the best match.
        for (int deck : {1, 2})
            engine->report(dj::AUDIO_track_loaded, deck, path(playing));
        if (c.automix) {
            library()->SetPlaylist(QStringLiteral("/some/list.m3u"), true);
            library()->StartAutomix(0, false);
        }
        // The engine's automix state is reported in every case, off as well as on, so each case
        // starts from a known label.
        engine->report(dj::AUDIO_automix, 0, c.automix ? 1 : 0);
        engine->settle();
        window->sent.clear();

        // The request is a report from the engine on the deck, with value 0.
        engine->report(c.request, c.deck, 0);

        engine->settle();
        std::vector<orvane::test::views::TestWindow::Sent> mixes;
        for (const auto& sent : window->sent) {
            // Errors are collected with the mixes, so a failed lookup fails the size or action
            // checks instead of passing unseen.
            if (sent.action == dj::ACTION_mix || sent.action == dj::ACTION_mix_load ||
                sent.action == dj::ACTION_browser_error)
                mixes.push_back(sent);
        }
        if (c.expected == dj::ACTION_nothing) {
            EXPECT_TRUE(mixes.empty());
        } else {
            ASSERT_EQ(mixes.size(), 1u);
            EXPECT_EQ(mixes[0].action, c.expected);
            EXPECT_EQ(mixes[0].channel, c.expectedChannel);
            EXPECT_EQ(mixes[0].value.text, path(next));
        }
        // Each case's browser is deleted before the next case makes its own.
        delete browser;
    }
}

// One row of the mixing table: what is mixed, how, and what comes out.
struct MixCase {
    const char* name;
    // NoTrack mixes an invalid index; MissingFile is a known track with no file; Present has a
    // real file; NotInLibrary has a real file but is removed from the library's track set.
    enum Track { NoTrack, MissingFile, Present, NotInLibrary } track;
    int channel;
    bool autoplay;
    bool learning;
    int automixKey;  // the key of the list automix plays; -1: automix is off
    dj::UIActionEnum expected;  // ACTION_nothing: nothing at all
    int expectedChannel;
    // The track's mix count expected after the call; it starts at 0.
    int countRise;
};

// Lets gtest print a case by its name instead of by its bytes.
void PrintTo(const MixCase& c, std::ostream* out) { *out << c.name; }

class MixSongTest : public BrowserAutomixTest, public ::testing::WithParamInterface<MixCase> {};

TEST_P(MixSongTest, MixesTheTrackOrSaysWhyNot)
{
    const MixCase& c = GetParam();
    browser_view* browser = makeBrowser();
    // NoTrack still makes a file track, but it is not shown, so the index stays invalid and its
    // count must stay 0.
    const TrackPtr track = c.track == MixCase::MissingFile ? knownTrack(QStringLiteral("gone")) : fileTrack(QStringLiteral("Mixed"));
    if (c.track != MixCase::NoTrack)
        show({track});
    if (c.track == MixCase::NotInLibrary)
        library()->m_allTracksRemove(path(track));
    if (c.automixKey >= 0) {
        library()->setTrackList(c.automixKey, {track});
        library()->SetPlaylist(QStringLiteral("/some/list.m3u"), true);
        library()->StartAutomix(c.automixKey, false);
        // The entry text is set by hand as the engine's running report would set it, without
        // sending that report.
        if (QAction* automix = mustHave(browser, QStringLiteral("&Start Automix")))
            automix->setText(QStringLiteral("Stop Automix"));
    }
    const QModelIndex index =
        c.track == MixCase::NoTrack ? QModelIndex() : browser->table()->model()->index(0, 0);
    dj::global_settings.learn_mode = c.learning;
    QSignalSpy learned(&dj::global_settings, &dj::app_settings::control_learned);
    window->sent.clear();

    // The channel is the requested deck; autoplay chooses between mixing and only loading.
    browser->MixSong(index, dj::UIChannelIdEnum(c.channel), c.autoplay);

    engine->settle();
    const auto& sent = window->sent;
    // In learn mode the expected action is taught instead of sent, and the count does not rise.
    if (c.learning) {
        ASSERT_EQ(learned.count(), 1);
        EXPECT_EQ(learned[0][0].value<dj::UIActionEnum>(), c.expected);
        EXPECT_TRUE(sent.empty());
    } else if (c.expected == dj::ACTION_nothing) {
        EXPECT_TRUE(sent.empty());
    } else {
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].action, c.expected);
        EXPECT_EQ(sent[0].channel, c.expectedChannel);
        // Errors come on channel 0 even when channel 2 was asked for (NoTrack, MissingFile); a mix
        // carries the track's absolute path.
        const QString text = sent[0].value.text;
        switch (c.track) {
        case MixCase::NoTrack: EXPECT_EQ(text, QStringLiteral("There are no tracks in the playlist.")); break;
        case MixCase::MissingFile:
            EXPECT_EQ(text, QStringLiteral("File %1 does not exist. Please relocate.").arg(path(track)));
            break;
        default: EXPECT_EQ(text, path(track));
        }
    }
    // The count rises only for a track of the library that is actually sent; NotInLibrary is mixed
    // but stays at 0.
    EXPECT_EQ(track->mixCount(), c.countRise);
}

// Automix on key 3 blocks a mix from the browser's list on key 0; automix on key 0 lets it through
// on channel 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, MixSongTest,
    ::testing::Values(
        MixCase{"NoTrack", MixCase::NoTrack, 2, true, false, -1, dj::ACTION_browser_error, 0, 0},
        MixCase{"MissingFile", MixCase::MissingFile, 2, true, false, -1, dj::ACTION_browser_error, 0, 0},
        MixCase{"Autoplay", MixCase::Present, 2, true, false, -1, dj::ACTION_mix, 2, 1},
        MixCase{"LoadOnly", MixCase::Present, 1, false, false, -1, dj::ACTION_mix_load, 1, 1},
        MixCase{"Learning", MixCase::Present, 1, true, true, -1, dj::ACTION_mix, 1, 0},
        MixCase{"NotInLibrary", MixCase::NotInLibrary, 0, true, false, -1, dj::ACTION_mix, 0, 0},
        MixCase{"AutomixOnAnotherKey", MixCase::Present, 0, true, false, 3, dj::ACTION_nothing, 0, 0},
        MixCase{"AutomixOnThisKey", MixCase::Present, 0, true, false, 0, dj::ACTION_mix, 0, 1}),
    [](const ::testing::TestParamInfo<MixCase>& info) { return std::string(info.param.name); });

TEST_F(BrowserAutomixTest, MixNowMixesTheCurrentRowOnChannelZero)
{
    browser_view* browser = makeBrowser();
    const TrackList tracks{fileTrack(QStringLiteral("First")), fileTrack(QStringLiteral("Second"))};
    show(tracks);
    // Row 1 is made current, so the entry must use the current row and not the first one.
    browser->table()->setCurrentIndex(browser->table()->model()->index(1, 0));
    engine->commands();
    mustHave(browser, QStringLiteral("&Mix now"))->trigger();
    const auto sent = engine->commands(dj::ACTION_mix);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].channel, 0);
    EXPECT_EQ(sent[0].value.text, path(tracks[1]));
}

}  // namespace
}  // namespace browser_test
