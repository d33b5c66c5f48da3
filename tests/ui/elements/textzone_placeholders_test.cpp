// What a text zone's placeholders expand to, fed through the engine's
// reports as the program feeds them.
#include "ui/support/views_bench.h"

#include "app/base/app_settings.h"
#include "audio/engine/types/analyze_data.h"
#include "audio/engine/types/audio_length.h"
#include "audio/engine/types/audio_loop.h"
#include "audio/engine/types/audio_prop.h"
#include "audio/engine/types/audio_song_pos.h"
#include "audio/engine/types/key_results.h"
#include "audio/engine/types/visuals_source.h"
#include "ui/elements/textzone_view.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using dj::view::textzone_view;
using orvane::test::views::BenchEngine;
using orvane::test::views::TestWindow;

// The zones' clock in milliseconds. The fixture starts it at 100000 and only the tests move it, so
// rate limits see exact times.
qint64 placeholderNow = 0;

// A window with one zone per template, on the engine's reports.
struct Zones {
    // Reports from the engine reach the zones only once connect below has hooked the engine to the
    // window.
    BenchEngine engine;
    TestWindow window;

    Zones()
    {
        placeholderNow = 100000;
        // Installs the test clock for every text zone. The destructor puts back the default with
        // an empty function, so no later test reads this variable.
        textzone_view::setClock([] { return placeholderNow; });
        engine.connect(&window);
    }
    ~Zones() { textzone_view::setClock({}); }

    // Builds a descriptor from fixed fields with a 200 by 20 size, changing only the channel, the
    // capitals flag, the template and the show-briefly flag. The window becomes the zone's parent
    // and owns it, so callers never delete it.
    textzone_view* zone(const QString& text, int channel = 1, bool capitals = false, bool showBriefly = false)
    {
        const QString d = QStringLiteral("0;%1;%2;%3;#ffffff;Arial,9,-1,5,50,0,0,0,0,0;0;0;left;200;20;%4;0")
                              .arg(channel)
                              .arg(capitals ? 1 : 0)
                              .arg(text)
                              .arg(showBriefly ? 1 : 0);
        return new textzone_view(&window, d);
    }
    // Expands the zone's template a second after the last expansion, past the
    // rate limit of templates without live values.
    QString show(textzone_view* z)
    {
        // Moves ahead one second on each call, so every expansion below is past the 300 ms limit
        // and reflects the latest report.
        placeholderNow += 1000;
        // Expands the line currently shown, which for these one-line zones is the template itself.
        return z->parse_text(z->lines().at(z->currentLine()).text);
    }
    // Wraps a plain number in an AudioProp and reports it for the given property and channel.
    void prop(dj::AUDIOEnum p, double v, int channel = 1)
    {
        dj::AudioProp prop;
        prop.value = v;
        engine.report(p, channel, QVariant::fromValue(prop));
    }
};

// The path is the file name under /music/, with forward slashes. The title and length default to
// empty and zero.
QVariant mediaOf(const QString& fileName, const QString& title = {}, double length = 0.0)
{
    dj::AudioMediaInfo info;
    info.fileName = fileName;
    info.path = QStringLiteral("/music/") + fileName;
    info.title = title;
    info.length = length;
    return QVariant::fromValue(info);
}

QVariant bpmOf(double value, const QString& path)
{
    dj::AUDIOBPMResults r;
    r.bpm = value;
    r.path = path;
    return QVariant::fromValue(r);
}

// The names become effects in the order given. order and current are stored as passed, so tests
// can pass indices outside the list.
QVariant effectList(std::initializer_list<const char*> names, QVector<int> order, int current = 0)
{
    dj::AUDIOEffects e;
    for (const char* name : names) {
        dj::AUDIOEffect effect;
        effect.name = QString::fromUtf8(name);
        e.effects.append(effect);
    }
    e.order = order;
    e.current = current;
    return QVariant::fromValue(e);
}

QVariant cueAt(int number, double seconds)
{
    dj::AudioCue c;
    c.number = number;
    c.seconds = seconds;
    return QVariant::fromValue(c);
}

// 205000 ms is 3 min 25 s. A positive time gets a leading space where a negative one gets "-", and
// both +100 h and -100 h show dashes.
TEST(TextzoneTime, FormatsMillisecondsAsSignedHoursMinutesSeconds)
{
    EXPECT_EQ(textzone_view::get_formated_time(205000), QStringLiteral(" 0:03:25"));
    EXPECT_EQ(textzone_view::get_formated_time(-5000), QStringLiteral("-0:00:05"));
    EXPECT_EQ(textzone_view::get_formated_time((3 * 3600 + 4 * 60 + 5) * 1000LL), QStringLiteral(" 3:04:05"));
    EXPECT_EQ(textzone_view::get_formated_time(100 * 3600 * 1000LL), QStringLiteral("--:--:--"));
    EXPECT_EQ(textzone_view::get_formated_time(-100 * 3600 * 1000LL), QStringLiteral("--:--:--"));
}

TEST(TextzonePlaceholders, TimesPitchAndTempo)
{
    Zones z;
    // Each zone gets one placeholder; the trailing space in "%Pleft " stays in the output.
    auto* left = z.zone(QStringLiteral("%Pleft "));
    auto* range = z.zone(QStringLiteral("%pitchrange%"));
    auto* pitch = z.zone(QStringLiteral("%pitch"));
    auto* percent = z.zone(QStringLiteral("%pitch_percent"));
    auto* played = z.zone(QStringLiteral("%Pbpm"));
    auto* plain = z.zone(QStringLiteral("%bpm"));

    // The track is loaded with backslashes while the media info uses forward slashes, and the
    // remaining time still expands: 312.9 s length minus 10.4 s position is 302.5 s, shown as
    // 0:05:02.
    z.engine.report(dj::AUDIO_track_loaded, 1, QStringLiteral("\\music\\a.mp3"));
    z.engine.report(dj::AUDIO_media_info, 1, mediaOf(QStringLiteral("a.mp3"), QStringLiteral("A"), 312.9));
    dj::AudioSongPos pos;
    pos.decks[0] = 10.4;
    z.engine.position(dj::AUDIO_song_position, 1, QVariant::fromValue(pos));
    EXPECT_EQ(z.show(left), QStringLiteral(" 0:05:02 "));

    // Reported on channel 2, yet the zone on channel 1 shows it, as the comment says.
    z.engine.report(dj::AUDIO_pitch_range, 2, QVariant(1));  // any channel
    EXPECT_EQ(z.show(range), QStringLiteral("8%"));
    z.engine.report(dj::AUDIO_pitch_range, 1, QVariant(40));  // clamped
    EXPECT_EQ(z.show(range), QStringLiteral("100%"));
    // A bare %pitch is left unexpanded even once a pitch range is known.
    EXPECT_EQ(z.show(pitch), QStringLiteral("%pitch"));

    // The text is (ratio − 1) × 100 with one decimal and a "+" when positive. 1.025 gives +2.5%,
    // 0.987 gives −1.3%, and exactly 1 gives 0.0% with no sign.
    const std::pair<double, const char*> ratios[] = {{1.025, "+2.5%"}, {1.0, "0.0%"}, {0.987, "-1.3%"}};
    for (const auto& [ratio, text] : ratios) {
        z.engine.report(dj::AUDIO_stretch_ratio, 1, QVariant(ratio));
        EXPECT_EQ(z.show(percent), QString::fromUtf8(text)) << ratio;
    }
    z.engine.report(dj::AUDIO_stretch_ratio, 1, QVariant(0.0));  // taken as 1
    EXPECT_EQ(z.show(percent), QStringLiteral("0.0%"));

    z.engine.report(dj::AUDIO_stretch_ratio, 1, QVariant(1.05));
    // With a stretch of 1.05, %Pbpm shows the played tempo 128 × 1.05 = 134.40, while %bpm keeps
    // the file's 128.00.
    z.engine.report(dj::AUDIO_bpm_results, 1, bpmOf(128.0, QStringLiteral("\\music\\a.mp3")));
    EXPECT_EQ(z.show(played), QStringLiteral("134.40"));
    EXPECT_EQ(z.show(plain), QStringLiteral("128.00"));
    // A pitch bend of 1.5 is expected to double the played tempo shown, from 134.40 to 268.80.
    z.engine.report(dj::AUDIO_pitch_bend, 1, QVariant(1.5));
    EXPECT_EQ(z.show(played), QStringLiteral("268.80"));
    // A tempo for another file leaves the played tempo as "--.--". A zero tempo then reads as "-"
    // in both zones.
    z.engine.report(dj::AUDIO_bpm_results, 1, bpmOf(128.0, QStringLiteral("/music/other.mp3")));
    EXPECT_EQ(z.show(played), QStringLiteral("--.--"));
    z.engine.report(dj::AUDIO_bpm_results, 1, bpmOf(0.0, QStringLiteral("/music/a.mp3")));
    EXPECT_EQ(z.show(played), QStringLiteral("-"));
    EXPECT_EQ(z.show(plain), QStringLiteral("-"));
}

TEST(TextzonePlaceholders, KeyLoopSamplesEffectsCuesAndTitle)
{
    Zones z;
    auto* key = z.zone(QStringLiteral("%key"));
    dj::AUDIOKeyResults k;
    k.key = 0;
    // Key index 0 is reported once; after that, only the notation setting changes what the same
    // key shows.
    z.engine.report(dj::AUDIO_key_results, 1, QVariant::fromValue(k));
    // The global setting is saved here and put back below, so other tests find it as it was.
    const bool before = dj::global_settings.general.get().tonality_standard_notation;
    dj::global_settings.general.update([](dj::cfg_general& g) { g.tonality_standard_notation = true; });
    EXPECT_EQ(z.show(key), QStringLiteral("A  Maj"));
    dj::global_settings.general.update([](dj::cfg_general& g) { g.tonality_standard_notation = false; });
    EXPECT_EQ(z.show(key), QStringLiteral("4d"));
    dj::global_settings.general.update([before](dj::cfg_general& g) { g.tonality_standard_notation = before; });
    // A negative index, or one of 24 or more, shows " - ".
    for (int index : {-1, 24, 1000}) {
        k.key = index;
        z.engine.report(dj::AUDIO_key_results, 1, QVariant::fromValue(k));
        EXPECT_EQ(z.show(key), QStringLiteral(" - ")) << index;
    }

    auto* loop = z.zone(QStringLiteral("%loop"));
    // Only some beat counts have a label: 1/4, 1 and 64 show, while 0.125, 3 and 128 show "<->".
    const std::pair<double, const char*> loops[] = {{0.25, "1/4"}, {0.125, "<->"}, {3.0, "<->"},
                                                    {64.0, "64"},  {128.0, "<->"}, {1.0, "1"}};
    for (const auto& [beats, text] : loops) {
        dj::AUDIOLoop l;
        l.beats = beats;
        z.engine.report(dj::AUDIO_loop, 1, QVariant::fromValue(l));
        EXPECT_EQ(z.show(loop), QString::fromUtf8(text)) << beats;
    }

    // Channel 1003 with capitals on. The samples are reported on channel 1, so this zone keeps its
    // placeholder, only upper-cased.
    auto* sample = z.zone(QStringLiteral("%sample3"), 1003, true);
    auto* main = z.zone(QStringLiteral("%mainsample"), 1);
    dj::AUDIOSamples s;
    s.samples.resize(2);
    s.samples[0].name = QStringLiteral("kick");
    s.samples[1].name = QStringLiteral("snare");
    // selected counts from 1, so 2 names the second sample, snare. Later, 3 is past the two
    // samples and gives an empty text.
    s.selected = 2;
    z.engine.report(dj::AUDIO_samples, 1, QVariant::fromValue(s));
    EXPECT_EQ(z.show(sample), QStringLiteral("%SAMPLE3"));
    EXPECT_EQ(z.show(main), QStringLiteral("snare"));
    s.selected = 3;  // outside the list
    z.engine.report(dj::AUDIO_samples, 1, QVariant::fromValue(s));
    EXPECT_EQ(z.show(main), QString());

    auto* fx = z.zone(QStringLiteral("%effect2|%effect|%effect0|%effect1"));
    auto* current = z.zone(QStringLiteral("%currenteffect"));
    QStringList names;
    for (int i = 0; i < 8; ++i)
        names << QStringLiteral("fx%1").arg(i);
    dj::AUDIOEffects e;
    for (const QString& n : names) {
        dj::AUDIOEffect effect;
        effect.name = n;
        e.effects.append(effect);
    }
    // %effectN counts from 1 into order: %effect1 is order[0] = 4, fx4, and %effect2 is order[1] =
    // 7, fx7. %effect0 gives a space and a bare %effect gives "No effect". %currenteffect uses
    // current, 3, as a direct index: fx3.
    e.order = {4, 7, 1};
    e.current = 3;
    z.engine.report(dj::AUDIO_effects, 1, QVariant::fromValue(e));
    EXPECT_EQ(z.show(fx), QStringLiteral("fx7|No effect| |fx4"));
    EXPECT_EQ(z.show(current), QStringLiteral("fx3"));
    // order and current are both 9 and there are only three effects, so the numbered slots show a
    // space and %currenteffect is empty.
    z.engine.report(dj::AUDIO_effects, 1, effectList({"a", "b", "c"}, {9}, 9));  // index outside the list
    EXPECT_EQ(z.show(fx), QStringLiteral(" |No effect| | "));
    EXPECT_EQ(z.show(current), QString());

    // %cue03 reads like %cue3, and %tocue3 shows the same 75 s here. %namecue3 names the set cue,
    // cue 2 was never set, and a bare %cue shows "not set".
    auto* cues = z.zone(QStringLiteral("%cue3|%cue2|%namecue3|%cue|%cue03|%tocue3"));
    // This zone is on channel 5, and cue 3 is also reported on channel 5, yet the zone still
    // expects "not set".
    auto* other = z.zone(QStringLiteral("%tocue3"), 5);
    z.engine.report(dj::AUDIO_cue_set, 1, cueAt(1, 10.0));
    z.engine.report(dj::AUDIO_cue_set, 1, cueAt(3, 75.0));
    z.engine.report(dj::AUDIO_cue_set, 5, cueAt(3, 75.0));
    EXPECT_EQ(z.show(cues), QStringLiteral(" 0:01:15|not set|Cue 3|not set| 0:01:15| 0:01:15"));
    EXPECT_EQ(z.show(other), QStringLiteral("not set"));
    // After cue 3 is removed on channel 1, all six placeholders read "not set".
    z.engine.report(dj::AUDIO_cue_removed, 1, QVariant(3u));
    EXPECT_EQ(z.show(cues), QStringLiteral("not set|not set|not set|not set|not set|not set"));

    auto* title = z.zone(QStringLiteral("%Title"), 1, true);
    // The media info has no title, so the title comes from the file name up to its first dot,
    // Intro, upper-cased by the capitals flag.
    z.engine.report(dj::AUDIO_media_info, 1, mediaOf(QStringLiteral("Intro.final.mp3")));
    EXPECT_EQ(z.show(title), QStringLiteral("INTRO"));
    auto* twice = z.zone(QStringLiteral("%title %comment"));
    // The title itself holds "%comment", which is expanded in the output too: "T %comment"
    // followed by " %comment" gives "T C C".
    QVariant withComment = mediaOf(QStringLiteral("x.mp3"), QStringLiteral("T %comment"));
    auto info = withComment.value<dj::AudioMediaInfo>();
    info.comment = QStringLiteral("C");
    z.engine.report(dj::AUDIO_media_info, 1, QVariant::fromValue(info));
    EXPECT_EQ(z.show(twice), QStringLiteral("T C C"));
}

// Values that hold their own placeholder expand once and end.
TEST(TextzonePlaceholders, ValuesHoldingPlaceholdersDoNotExpandWithoutEnd)
{
    Zones z;
    auto* fx = z.zone(QStringLiteral("%effect1"));
    // The effect's name holds the very placeholder that produced it, and it is shown as text.
    z.engine.report(dj::AUDIO_effects, 1, effectList({"A %effect1"}, {0}));
    EXPECT_EQ(z.show(fx), QStringLiteral("A %effect1"));
    auto* cueTitle = z.zone(QStringLiteral("%title %cue1"));
    // The title's "%cue" expands once to "not set", and the template's own %cue1 gives the second
    // "not set".
    z.engine.report(dj::AUDIO_media_info, 1, mediaOf(QStringLiteral("b.mp3"), QStringLiteral("B %cue")));
    EXPECT_EQ(z.show(cueTitle), QStringLiteral("B not set not set"));
}

TEST(TextzoneIntake, PositionCpuAndEffectParameterZones)
{
    Zones z;
    auto* spent = z.zone(QStringLiteral("%Pspent"));
    z.window.show();
    z.engine.report(dj::AUDIO_track_loaded, 1, QStringLiteral("/music/a.mp3"));
    dj::AudioSongPos pos;
    pos.decks[0] = 5.2;
    // Song positions arrive through position(), not report(). Only the whole second is kept: 5.2 s
    // shows as 0:00:05.
    z.engine.position(dj::AUDIO_song_position, 1, QVariant::fromValue(pos));
    EXPECT_EQ(z.show(spent), QStringLiteral(" 0:00:05"));
    pos.decks[0] = 5.9;  // the same second: nothing stored
    z.engine.position(dj::AUDIO_song_position, 1, QVariant::fromValue(pos));
    EXPECT_EQ(z.show(spent), QStringLiteral(" 0:00:05"));
    pos.decks[0] = 6.1;
    z.engine.position(dj::AUDIO_song_position, 1, QVariant::fromValue(pos));
    EXPECT_EQ(z.show(spent), QStringLiteral(" 0:00:06"));
    pos.decks[0] = -1.0;  // ignored
    z.engine.position(dj::AUDIO_song_position, 1, QVariant::fromValue(pos));
    EXPECT_EQ(z.show(spent), QStringLiteral(" 0:00:06"));

    auto* cpu = z.zone(QStringLiteral("%cpu"), 0);
    dj::VisualsSource v;
    v.cpuLoad = 0.379f;
    // Calls the slot directly on a channel-0 zone, bypassing the engine. A load of 0.379 shows as
    // 37%, so the fraction is cut, not rounded.
    QMetaObject::invokeMethod(cpu, "received_audio_visual_changed", Q_ARG(dj::AUDIOEnum, dj::AUDIO_visuals),
                              Q_ARG(int, 0), Q_ARG(QVariant, QVariant::fromValue(v)));
    EXPECT_EQ(z.show(cpu), QStringLiteral("37%"));

    // This show-briefly zone starts hidden. The effects report shows it, and calling the timer
    // slot by hand hides it again. A parameter of 42.4 shows as 42.
    auto* param = z.zone(QStringLiteral("%peffect1_param1"), 1, false, true);
    EXPECT_FALSE(param->shown());
    dj::AUDIOEffects e;
    e.effects.resize(1);
    e.effects[0].params[0].value = 42.4;
    e.order = {0};
    z.engine.report(dj::AUDIO_effects, 1, QVariant::fromValue(e));
    EXPECT_TRUE(param->shown());
    EXPECT_EQ(z.show(param), QStringLiteral("42"));
    param->show_text_timer_timeout();
    EXPECT_FALSE(param->shown());
}

TEST(TextzonePlaceholders, LoopModeTotalInfoAnalysedTempoAndClock)
{
    Zones z;
    auto* run = z.zone(QStringLiteral("%loop_run"));
    // With no running-loop report yet the zone shows LOOP, and a report of true turns it to RUN.
    EXPECT_EQ(z.show(run), QStringLiteral("LOOP"));
    z.engine.report(dj::AUDIO_running_loop_mode, 1, QVariant(true));
    EXPECT_EQ(z.show(run), QStringLiteral("RUN"));

    auto* total = z.zone(QStringLiteral("%totalinfo"), 0);
    dj::control_value value;
    value.text = QStringLiteral("12 tracks, 0:48:10");
    // The total comes from a UI action the window emits, not from the engine, and its text is
    // shown as given.
    emit z.window.send_ui_action(dj::ACTION_browser_displayTracks_number_duration, 0, value);
    EXPECT_EQ(z.show(total), QStringLiteral("12 tracks, 0:48:10"));

    auto* tempo = z.zone(QStringLiteral("%bpm"));
    z.engine.report(dj::AUDIO_media_info, 1, mediaOf(QStringLiteral("a.mp3")));
    dj::AudioAnalyzeData done;
    done.state = 2;
    done.bpm = 126.5f;
    done.path = QStringLiteral("/music/other.mp3");  // another track: nothing
    z.engine.report(dj::AUDIO_analyze_status, 1, QVariant::fromValue(done));
    // An analysis for another path leaves the tempo the zone showed before.
    EXPECT_EQ(z.show(tempo), QStringLiteral("90.00"));
    done.path = QStringLiteral("/music/a.mp3");
    z.engine.report(dj::AUDIO_analyze_status, 1, QVariant::fromValue(done));
    // Once the path matches the loaded media, the analysed 126.5 replaces it, with two decimals.
    EXPECT_EQ(z.show(tempo), QStringLiteral("126.50"));

    // A clock refreshes every second although its template is rate-limited.
    auto* clock = z.zone(QStringLiteral("%hour"));
    // The refresh timer is not armed until %hour is first expanded.
    EXPECT_FALSE(clock->updateTimerActive());
    const QString shown = z.show(clock);
    EXPECT_FALSE(shown.contains(QStringLiteral("%hour"), Qt::CaseInsensitive));
    // Only the AM or PM ending is checked, since the real hour varies.
    EXPECT_TRUE(shown.endsWith(QStringLiteral("AM")) || shown.endsWith(QStringLiteral("PM"))) << shown.toStdString();
    EXPECT_TRUE(clock->updateTimerActive());
}

// Templates without live values expand at most once per 300 ms.
TEST(TextzonePlaceholders, StaticTemplatesAreRateLimited)
{
    Zones z;
    auto* label = z.zone(QStringLiteral("%album"));
    z.engine.report(dj::AUDIO_media_info, 1, mediaOf(QStringLiteral("a.mp3")));
    const QString text = label->lines().front().text;
    // parse_text is called directly here, without the fixture's one-second step. No album is known
    // yet, so the first expansion is empty.
    EXPECT_EQ(label->parse_text(text), QString());
    auto info = mediaOf(QStringLiteral("a.mp3")).value<dj::AudioMediaInfo>();
    info.album = QStringLiteral("Album");
    z.engine.report(dj::AUDIO_media_info, 1, QVariant::fromValue(info));
    // 299 ms after the last expansion is inside the limit: the previous empty text comes back and
    // a refresh is armed.
    placeholderNow += 299;
    EXPECT_EQ(label->parse_text(text), QString());  // the last text; a refresh follows
    EXPECT_TRUE(label->updateTimerActive());
    // At exactly 300 ms the template expands again and shows the new album.
    placeholderNow += 1;
    EXPECT_EQ(label->parse_text(text), QStringLiteral("Album"));
    // A template with a live value such as %title expands on every call, even inside the limit.
    auto* live = z.zone(QStringLiteral("%title"));  // live values always expand
    info.title = QStringLiteral("New");
    z.engine.report(dj::AUDIO_media_info, 1, QVariant::fromValue(info));
    EXPECT_EQ(live->parse_text(QStringLiteral("%title")), QStringLiteral("New"));
}

}  // namespace
