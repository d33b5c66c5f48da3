// The text leaves of the skin drawn in the skin's test window: the labels in
// capitals, the two-line main volume caption, fonts fitted to their zones,
// and the readouts fed the engine's reports as the program feeds them.
#include "ui/skin/elements/skin_fixture.h"
#include "ui/skin/elements/skin_leaf_lookup.h"
#include "ui/skin/elements/skin_textzone_leaves.h"

#include "app/base/app_settings.h"
#include "audio/engine/types/audio_song_pos.h"
#include "audio/engine/types/key_results.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <vector>

namespace {

using dj::view::skin_textzone_leaves;
using dj::view::skin_textzones;
using dj::view::textzone_view;
using orvane::test::skin::fieldsOf;
using orvane::test::skin::findIn;
using orvane::test::skin::SkinElementsTest;

constexpr std::size_t kLabels = 44;  // the labels come first in the list

// The skin's window with a black stage for the zones and a clock that the
// test moves on, past the once-in-300-ms expansion of slow templates.
class SkinTextsTest : public SkinElementsTest {
protected:
    SkinTextsTest()
    {
        // setClock routes the zones' time to s_now. The destructor passes an empty function back.
        s_now = 100000;
        textzone_view::setClock([] { return s_now; });
        stage = new QWidget(&window);
        stage->setAutoFillBackground(true);
        // On the black stage inkBands can treat anything brighter than black as text.
        stage->setPalette(QPalette(Qt::black));
        stage->setGeometry(0, 0, 900, 1200);
        window.show();
    }
    ~SkinTextsTest() override { textzone_view::setClock({}); }

    skin_textzones* text(const QString& name)
    {
        const auto* leaf = findIn(skin_textzone_leaves(), name);
        if (!leaf) {
            ADD_FAILURE() << "no leaf " << name.toStdString();
            return nullptr;
        }
        skin_textzones* zone = leaf->make(stage);
        zone->move(10, m_nextTop);  // one below the other, so no two overlap
        // Zones stack downward with a 4-pixel gap, starting 4 pixels from the top.
        m_nextTop += zone->height() + 4;
        zone->show();
        return zone;
    }
    // The text the zone draws now; a BPM editor's entry text.
    QString drawn(textzone_view* zone)
    {
        // A BPM editor shows its text in a line edit, which is read directly.
        if (zone->isBpmEdit())
            return zone->lineEdit()->text();
        // The clock moves 1000 ms so any slow template is due again. Then the zone is painted so
        // lastDisplayedText reflects the current state.
        s_now += 1000;
        image(zone);
        return zone->lastDisplayedText();
    }
    // The zone as it shows on the black stage.
    QImage image(textzone_view* zone) { return stage->grab(zone->geometry()).toImage(); }

    // static, so the captureless lambda given to setClock can read it.
    static inline qint64 s_now = 0;
    QWidget* stage = nullptr;

private:
    int m_nextTop = 4;
};

// The rows of an image that hold a pixel brighter than black, as bands
// {first row, last row, leftmost column, rightmost column}.
struct Band {
    int top, bottom, left, right;
};
// A pixel counts as ink when its gray level is above 40. For example, ink on rows 3–9 and 12–18
// with row 10 blank gives two bands.
std::vector<Band> inkBands(const QImage& image)
{
    std::vector<Band> bands;
    bool inside = false;
    for (int y = 0; y < image.height(); ++y) {
        // left starts past the right edge and right at -1, so right < 0 afterwards means the row
        // has no ink.
        int left = image.width(), right = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 40) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (right < 0) {
            inside = false;
            continue;
        }
        // A new band starts on an ink row that follows a blank row or the top edge.
        if (!inside)
            bands.push_back({y, y, left, right});
        Band& band = bands.back();
        band.bottom = y;
        band.left = std::min(band.left, left);
        band.right = std::max(band.right, right);
        inside = true;
    }
    return bands;
}

TEST_F(SkinTextsTest, EveryLabelDrawsItsTemplateInCapitalsAndTheValueLabelsStayBlank)
{
    // first() takes the first kLabels leaves of the span.
    const auto leaves = skin_textzone_leaves().first(kLabels);
    for (const auto& leaf : leaves) {
        SCOPED_TRACE(leaf.name);
        const QStringList f = fieldsOf(leaf);
        // Field 3 is the template; a label's template has no '%' placeholder.
        EXPECT_FALSE(f[3].contains(QLatin1Char('%')));
        skin_textzones* zone = text(QString::fromLatin1(leaf.name));
        // The value zones stay hidden and blank even when a matching effect bank, with value 42,
        // is reported.
        if (zone->showBriefly()) {
            // The dry/wet value zones: a fixed "888" that never changes.
            dj::AUDIOEffects bank;
            bank.effects.resize(1);
            bank.effects[0].params[0].value = 42.0;
            bank.order = {0};
            engine.report(dj::AUDIO_effects, zone->channel(), QVariant::fromValue(bank));
            EXPECT_FALSE(zone->shown());
            EXPECT_TRUE(inkBands(image(zone)).empty());
        } else {
            // Every other label draws its template in capitals and leaves ink on the stage.
            EXPECT_EQ(drawn(zone), f[3].toUpper());
            EXPECT_FALSE(inkBands(image(zone)).empty());
        }
        delete zone;
    }
}

TEST_F(SkinTextsTest, MainVolumeDrawsMainOverVolOneLineHeightLower)
{
    skin_textzones* zone = text(QStringLiteral("textzone_main_vol"));
    EXPECT_EQ(drawn(zone), QStringLiteral("MAIN\nVOL"));
    const std::vector<Band> bands = inkBands(image(zone));
    ASSERT_EQ(bands.size(), 2u);
    // The second line's ink starts exactly one line height below the first line's ink.
    EXPECT_EQ(bands[1].top - bands[0].top, textzone_view::lineHeight(zone->lines().at(0).font));
    // Both centred in the 70 pixels (the ink, not the advance, so within a
    // few pixels of the middle).
    for (const Band& band : bands)
        EXPECT_NEAR((band.left + band.right + 1) / 2.0, 35.0, 3.0);
}

TEST_F(SkinTextsTest, FittedFontsAreNoTallerThanTheirZones)
{
    for (const auto& leaf : skin_textzone_leaves()) {
        SCOPED_TRACE(leaf.name);
        const QStringList f = fieldsOf(leaf);
        skin_textzones* zone = leaf.make(stage);
        const QFont font = zone->lines().at(0).font;
        // The second comma-separated part of field 5 is the point size asked for. Field 10 is the
        // height the lines must fit in.
        const int asked = f[5].section(QLatin1Char(','), 1, 1).toInt();
        EXPECT_LE(font.pointSize(), asked);
        // A caption of several lines fits all of them; a text with a
        // placeholder is fitted for one line.
        const QString text = zone->lines().at(0).text;
        // A placeholder text counts as one row; "MAIN\nVOL" gives 2.
        const int rows = text.contains(QLatin1Char('%')) ? 1 : int(text.count(QLatin1Char('\n'))) + 1;
        // Point size 1 is accepted even when it does not fit.
        EXPECT_TRUE(rows * textzone_view::lineHeight(font) <= f[10].toInt() || font.pointSize() == 1);
        // A shrunk font must be the largest that fits: one point more has to overflow.
        if (font.pointSize() < asked) {  // one point more would not fit
            QFont larger = font;
            larger.setPointSize(font.pointSize() + 1);
            EXPECT_GT(rows * textzone_view::lineHeight(larger), f[10].toInt());
        }
        delete zone;
    }
    // The title: 20 points stay when that font's line fits 23 pixels.
    skin_textzones* title = text(QStringLiteral("textzone_title_text"));
    QFont twenty = title->lines().at(0).font;
    twenty.setPointSize(20);
    // Which branch applies depends on the platform's font metrics for 20 points.
    if (textzone_view::lineHeight(twenty) <= 23) {
        EXPECT_EQ(title->lines().at(0).font.pointSize(), 20);
    } else {
        EXPECT_LT(title->lines().at(0).font.pointSize(), 20);
    }
}

QVariant media(const QString& fileName, const QString& title, const QString& artist, double length)
{
    dj::AudioMediaInfo info;
    info.fileName = fileName;
    // The path joins "/music/" and the file name, the same form as the AUDIO_track_loaded reports
    // below.
    info.path = QStringLiteral("/music/") + fileName;
    info.title = title;
    info.artist = artist;
    info.length = length;
    return QVariant::fromValue(info);
}

TEST_F(SkinTextsTest, DeckTimesTitleArtistAndTempoChange)
{
    auto* elapsed = text(QStringLiteral("textzone_elapsed_deck1"));
    auto* remaining = text(QStringLiteral("textzone_remaining_time_deck1"));
    auto* length = text(QStringLiteral("textzone_song_time_deck1"));
    auto* percent = text(QStringLiteral("textzone_pitch_percent_deck1"));
    auto* title = text(QStringLiteral("textzone_song_title_deck1"));
    auto* author = text(QStringLiteral("textzone_song_author_deck1"));
    auto* otherDeck = text(QStringLiteral("textzone_elapsed_deck2"));
    // Before any report, elapsed shows zero.
    EXPECT_EQ(drawn(elapsed), QStringLiteral(" 0:00:00 "));
    EXPECT_EQ(drawn(percent), QStringLiteral("0.0%"));

    engine.report(dj::AUDIO_track_loaded, 1, QStringLiteral("/music/night.drive.mp3"));
    engine.report(
        dj::AUDIO_media_info, 1,
        media(QStringLiteral("night.drive.mp3"), QStringLiteral("Night Drive"), QStringLiteral("Ana Lee"), 200.0));
    dj::AudioSongPos pos;
    // 205.6 s is past the 200 s length. Elapsed shows the whole 205 s as 3:25 and remaining shows
    // -0:00:05.
    pos.decks[0] = 205.6;
    engine.position(dj::AUDIO_song_position, 1, QVariant::fromValue(pos));
    EXPECT_EQ(drawn(elapsed), QStringLiteral(" 0:03:25 "));
    EXPECT_EQ(drawn(remaining), QStringLiteral("-0:00:05 "));
    // Deck 2's zone ignores deck 1's position.
    EXPECT_EQ(drawn(otherDeck), QStringLiteral(" 0:00:00 "));
    // The times' digits and sign fit their zones at the fitted size: only the
    // padding spaces may fall outside.
    for (auto* zone : {elapsed, remaining}) {
        const QFontMetrics metrics(zone->lines().front().font);
        // trimmed() drops the padding spaces, so only the digits and sign are measured.
        EXPECT_LE(metrics.horizontalAdvance(drawn(zone).trimmed()), zone->width()) << drawn(zone).toStdString();
    }
    EXPECT_EQ(drawn(title), QStringLiteral("NIGHT DRIVE"));
    EXPECT_EQ(drawn(author), QStringLiteral("ANA LEE"));
    EXPECT_EQ(title->toolTip(), QStringLiteral("Song Title"));
    EXPECT_EQ(elapsed->toolTip(), QStringLiteral("Current Time"));

    engine.report(dj::AUDIO_stretch_ratio, 1, QVariant(1.25));
    // A ratio of 1.25 shortens 200 s to 160 s, shown as 2:40. 0.9 gives -10.0%.
    EXPECT_EQ(drawn(length), QStringLiteral(" 0:02:40"));
    EXPECT_EQ(drawn(percent), QStringLiteral("+25.0%"));
    engine.report(dj::AUDIO_stretch_ratio, 1, QVariant(0.9));
    EXPECT_EQ(drawn(percent), QStringLiteral("-10.0%"));

    engine.report(dj::AUDIO_media_info, 1, media(QStringLiteral("my.track.mp3"), QString(), QString(), 10.0));
    // Without a title, the text before the file name's first dot is shown: "my.track.mp3" gives
    // "MY".
    EXPECT_EQ(drawn(title), QStringLiteral("MY"));
}

TEST_F(SkinTextsTest, KeyByNotationPitchRangeInBothDecksAndTempo)
{
    auto* key = text(QStringLiteral("textzone_key_val_deck1"));
    EXPECT_EQ(drawn(key), QStringLiteral(" - "));
    dj::AUDIOKeyResults k;
    k.key = 12;
    engine.report(dj::AUDIO_key_results, 1, QVariant::fromValue(k));
    // The notation setting is saved here and restored below, so later tests see it unchanged.
    const bool before = dj::global_settings.general.get().tonality_standard_notation;
    dj::global_settings.general.update([](dj::cfg_general& g) { g.tonality_standard_notation = true; });
    EXPECT_EQ(drawn(key), QStringLiteral("A  MIN"));
    dj::global_settings.general.update([](dj::cfg_general& g) { g.tonality_standard_notation = false; });
    EXPECT_EQ(drawn(key), QStringLiteral("1M"));
    dj::global_settings.general.update([before](dj::cfg_general& g) { g.tonality_standard_notation = before; });

    // Both deck forms place the same class.
    auto* range1 = text(QStringLiteral("textzone_pitch_range"));
    auto* range2 = text(QStringLiteral("textzone_pitch_range"));
    EXPECT_EQ(drawn(range1), QStringLiteral("6%"));
    // A report on channel 0 updates both pitch range zones.
    engine.report(dj::AUDIO_pitch_range, 0, QVariant(1));
    EXPECT_EQ(drawn(range1), QStringLiteral("8%"));
    EXPECT_EQ(drawn(range2), QStringLiteral("8%"));

    auto* bpm = text(QStringLiteral("textzone_bpm_deck1"));
    auto* editor = text(QStringLiteral("textzone_bpm_editable_deck1"));
    EXPECT_EQ(drawn(bpm), QStringLiteral("--.--"));
    engine.report(dj::AUDIO_track_loaded, 1, QStringLiteral("/music/a.mp3"));
    engine.report(dj::AUDIO_media_info, 1, media(QStringLiteral("a.mp3"), QString(), QString(), 100.0));
    dj::AUDIOBPMResults r;
    r.bpm = 128.0;
    r.path = QStringLiteral("/music/other.mp3");
    engine.report(dj::AUDIO_bpm_results, 1, QVariant::fromValue(r));
    // The plain BPM zone ignores results for a path other than the loaded track, while the editor
    // shows them.
    EXPECT_EQ(drawn(bpm), QStringLiteral("--.--"));
    EXPECT_EQ(drawn(editor), QStringLiteral("128.00"));
    r.path = QStringLiteral("/music/a.mp3");
    engine.report(dj::AUDIO_bpm_results, 1, QVariant::fromValue(r));
    EXPECT_EQ(drawn(bpm), QStringLiteral("128.00"));
    EXPECT_EQ(bpm->toolTip(), QStringLiteral("BPM for song"));
}

TEST_F(SkinTextsTest, SamplesRowsAlertCountLoadAndClock)
{
    auto* slot1 = text(QStringLiteral("textzone_sample1_deck1"));
    auto* slot3 = text(QStringLiteral("textzone_sample3_deck1"));
    auto* deck2Slot1 = text(QStringLiteral("textzone_sample1_deck2"));
    EXPECT_EQ(drawn(slot1), QStringLiteral("%SAMPLE1"));
    dj::AUDIOSamples samples;
    for (const char* name : {"Kick 909", "Snare"}) {
        dj::AUDIOSample s;
        // Slots are numbered 1 and 2 in report order.
        s.slot = int(samples.samples.size()) + 1;
        s.name = QString::fromUtf8(name);
        samples.samples.append(s);
    }
    engine.report(dj::AUDIO_samples, 1, QVariant::fromValue(samples));
    EXPECT_EQ(drawn(slot1), QStringLiteral("KICK 909"));
    EXPECT_EQ(drawn(slot3), QStringLiteral("%SAMPLE3"));  // the report lists two slots
    EXPECT_EQ(drawn(deck2Slot1), QStringLiteral("%SAMPLE1"));

    auto* row1 = text(QStringLiteral("textzone_arr_title1"));
    auto* deck2Row1 = text(QStringLiteral("textzone_arr_title1_deck2"));
    EXPECT_EQ(drawn(row1), QStringLiteral("NOT LOADED"));
    engine.report(dj::AUDIO_arranger_sample_name, 10001, QStringLiteral("Loop a"));
    EXPECT_EQ(drawn(row1), QStringLiteral("LOOP A"));
    // A report on channel 10001 updates deck 1's row only.
    EXPECT_EQ(drawn(deck2Row1), QStringLiteral("NOT LOADED"));

    auto* alert = text(QStringLiteral("textzone_alert"));
    EXPECT_TRUE(drawn(alert).startsWith(QStringLiteral("READY..."))) << drawn(alert).toStdString();
    auto* total = text(QStringLiteral("textzone_total_info"));
    EXPECT_EQ(drawn(total), QString());
    dj::control_value value;
    value.text = QStringLiteral("12 tracks, 0:48:10");
    // The total is fed through the window's send_ui_action signal, not an engine report.
    emit window.send_ui_action(dj::ACTION_browser_displayTracks_number_duration, 0, value);
    EXPECT_EQ(drawn(total), QStringLiteral("12 TRACKS, 0:48:10"));
    EXPECT_EQ(drawn(text(QStringLiteral("textzone_cpu"))), QStringLiteral("0%"));
    EXPECT_EQ(drawn(text(QStringLiteral("textzone_title_cpu_percent"))), QStringLiteral("0%"));
    // A 12-hour clock without a leading zero, e.g. "9:05PM".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^(1[0-2]|[1-9]):[0-5][0-9](AM|PM)$"))
                    .match(drawn(text(QStringLiteral("textzone_title_time"))))
                    .hasMatch());
}

TEST_F(SkinTextsTest, EffectValuesShowForASecondAfterEachChange)
{
    const char* deck1[] = {"textzone_effect1", "textzone_effect2", "textzone_effect3"};
    const char* deck2[] = {"textzone_effect1_2", "textzone_effect2_2", "textzone_effect3_2"};
    std::vector<skin_textzones*> ones, twos;
    for (const char* name : deck1)
        ones.push_back(text(QString::fromLatin1(name)));
    for (const char* name : deck2)
        twos.push_back(text(QString::fromLatin1(name)));
    auto* dryWet = text(QStringLiteral("textzone_dry_wet_val"));
    for (auto* zone : ones) {
        EXPECT_FALSE(zone->shown());
        EXPECT_TRUE(inkBands(image(zone)).empty());
    }

    dj::AUDIOEffects bank;
    bank.effects.resize(3);
    for (int n = 0; n < 3; ++n)
        bank.effects[n].params[0].value = 10.0 * (n + 1) + 0.4;
    bank.order = {0, 1, 2};
    engine.report(dj::AUDIO_effects, 1, QVariant::fromValue(bank));
    const char* values[] = {"10", "20", "30"};
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(deck1[n]);
        EXPECT_TRUE(ones[n]->shown());
        EXPECT_EQ(drawn(ones[n]), QString::fromLatin1(values[n]));
        EXPECT_FALSE(inkBands(image(ones[n])).empty());
        // Deck 2's zones stay hidden because the bank was reported for channel 1.
        EXPECT_FALSE(twos[n]->shown());  // another deck's bank
    }
    EXPECT_FALSE(dryWet->shown());

    for (auto* zone : ones) {
        // Calling the timer slot directly stands in for waiting out the second.
        zone->show_text_timer_timeout();  // the second has run out
        EXPECT_FALSE(zone->shown());
        EXPECT_TRUE(inkBands(image(zone)).empty());
    }
    // The same values again change nothing; a new one shows again.
    engine.report(dj::AUDIO_effects, 1, QVariant::fromValue(bank));
    // Reporting an unchanged bank shows nothing; changing one value to 55 shows that zone again.
    EXPECT_FALSE(ones[0]->shown());
    bank.effects[0].params[0].value = 55.0;
    engine.report(dj::AUDIO_effects, 1, QVariant::fromValue(bank));
    EXPECT_TRUE(ones[0]->shown());
    EXPECT_EQ(drawn(ones[0]), QStringLiteral("55"));
}

}  // namespace
