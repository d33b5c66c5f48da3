// The rhythm view: its descriptor, the zoomed peak, the zoom action through
// the main window, the colour and plain paintings rendered into images from
// synthetic deck state (peaks, colour words, beat grids, loops, cues), the
// song-end alert and the deck-colour pictures.
#include "ui/support/views_bench.h"

#include "app/base/app_settings.h"
#include "ui/elements/rhythm_view.h"

#include <QtGui/QResizeEvent>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <vector>

namespace {

using dj::view::rhythm_view;
using orvane::test::views::BenchEngine;
using orvane::test::views::TestWindow;

constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kBackdrop = 0xFFFF00FFu;   // the render target before a paint
constexpr QRgb kWave = 0xFF204060u;       // colour word of the test tracks
constexpr QRgb kRhythmIndicator = 0xFFF0E020u;  // tests/ui/pictures/rhythm_indicator.svg
constexpr QRgb kCueMark = 0xFF2080F0u;    // tests/ui/pictures/rhythm_cue.svg

// A length record of `count` entries with the same peak and colour word.
dj::AUDIOLength track(int count, float peak, unsigned int colour = kWave)
{
    dj::AUDIOLength length;
    length.count = count;
    length.length = count * 0.01;
    length.averages = dj::makeSharedArray<float>(std::size_t(count));
    length.colours = dj::makeSharedArray<unsigned int>(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        length.averages.data()[i] = peak;
        length.colours.data()[i] = colour;
    }
    return length;
}

// Beats every half second from 0 (120 BPM), `count` of them.
dj::AUDIOBPMResults grid120(int count)
{
    dj::AUDIOBPMResults grid;
    grid.bpm = 120.0;
    for (int i = 0; i < count; ++i)
        grid.beats.append(dj::BeatInfo{0.5 * i, 120.0f, 1.0f});
    return grid;
}

dj::control_value zoomValue(const char* text) { return dj::get_value_by_string_value(QString::fromUtf8(text)); }

class RhythmView : public ::testing::Test {
protected:
    // The deck state comes from the test alone: no animation frames read
    // the engine's positions.
    RhythmView() { dj::global_settings.smooth_animation = false; }
    ~RhythmView() override { dj::global_settings.smooth_animation = true; }
    rhythm_view* make(const QString& descriptor, QSize size)
    {
        auto* view = new rhythm_view(&window, descriptor);
        resize(view, size);
        return view;
    }
    static void resize(rhythm_view* view, QSize size)
    {
        const QSize old = view->size();
        view->resize(size);
        QResizeEvent event(size, old);
        QApplication::sendEvent(view, &event);
    }
    static QImage render(rhythm_view* view)
    {
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(kBackdrop);
        view->render(&image);
        return image;
    }

    BenchEngine engine;
    TestWindow window;
};

TEST_F(RhythmView, ReadsItsDescriptor)
{
    const QSize size(120, 41);
    auto* live =
        make(QStringLiteral("misc/d2_track_rhythm;1;MS Shell Dlg 2,9,-1,5,50,0,0,0,0,0;#FFFFFF;color;;;"), size);
    EXPECT_EQ(live->channel(), 1);
    EXPECT_EQ(live->paintingType(), rhythm_view::ColourPainting);
    for (int deck = 0; deck < 2; ++deck) {
        EXPECT_EQ(live->labelFont(deck).family(), QStringLiteral("MS Shell Dlg 2"));
        EXPECT_EQ(live->labelFont(deck).pointSizeF(), 9.0);
        EXPECT_EQ(live->labelFont(deck).weight(), QFont::Normal);
        EXPECT_EQ(live->labelColour(deck), QColor(255, 255, 255));
        EXPECT_EQ(live->cuePicture(deck).size(), QSize(7, 38));
        EXPECT_TRUE(live->maskBitmap(deck).isNull());  // the live skin has no mask picture
    }
    EXPECT_EQ(live->indicator().size(), QSize(7, 37));
    EXPECT_EQ(live->workImage().size(), QSize(120, 20));
    EXPECT_EQ(live->workImage().format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(live->zoom(), 1.0);
    EXPECT_EQ(live->activeDeck(), 1);
    EXPECT_EQ(live->drawingOrder(), (QVector<int>{0, 1}));

    struct Row {
        const char* descriptor;
        int channel;
        int type;
    };
    const Row rows[] = {
        {"misc/d2_track_rhythm;200000;MS Shell Dlg 2,8.25,-1,5,50,0,0,0,0,0;#FF0000;color;;;", 200000, 0},
        {"test/rhythm;2;;#00ff00;no_color", 2, 1},
        {"test/rhythm;active;;;Color", -1, 0},  // names compare case-sensitively
        {"test/rhythm;2", 2, 0},                // missing fields read as empty
        {"", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.descriptor);
        auto* view = make(QString::fromUtf8(row.descriptor), size);
        EXPECT_EQ(view->channel(), row.channel);
        EXPECT_EQ(view->paintingType(), row.type);
    }
    auto* shortOne = make(QStringLiteral("test/rhythm;2"), size);
    EXPECT_FALSE(shortOne->labelColour(0).isValid());
    EXPECT_EQ(shortOne->indicator().size(), QSize(7, 37));
    EXPECT_FALSE(shortOne->maskBitmap(1).isNull());

    resize(live, QSize(64, 7));
    EXPECT_EQ(live->workImage().size(), QSize(64, 3));
}

TEST_F(RhythmView, ZoomedPeakTakesTheLargestEntryOfAColumn)
{
    auto* view = make(QStringLiteral("test/rhythm;1;;;color"), {100, 40});
    dj::AUDIOLength length = track(8, 0.0f);
    const float peaks[8] = {0.1f, 0.5f, 0.3f, 0.9f, 0.2f, 1.5f, -0.3f, 0.4f};
    std::copy(peaks, peaks + 8, length.averages.data());
    view->setDeckLength(0, length);

    struct Row {
        const char* zoom;  // a zoom action applied before, or null
        double ratio;
        int column;
        float peak;
    };
    const Row rows[] = {
        {nullptr, 1.0, 0, 0.1f},  {nullptr, 1.0, 3, 0.9f},   {nullptr, 1.0, 5, 1.0f},   // above 1 gives 1
        {nullptr, 1.0, 6, 0.0f},  {nullptr, 1.0, 7, 0.4f},   {nullptr, 1.0, 8, 0.0f},   // t >= n / z
        {nullptr, 1.0, -1, 0.0f}, {nullptr, 1.5, 1, 0.5f},   {nullptr, 1.5, 5, 0.4f},   // one entry below z 2
        {"+65532", 1.0, 0, 0.5f}, {"+65532", 1.0, 1, 1.0f},  {"+65532", 1.0, 2, 0.4f},  // zoom 3: three entries
        {"+65532", 1.0, 3, 0.0f}, {"+65532", 1.0, -5, 0.0f}, {nullptr, 3.0, 0, 0.5f},   // ratio 3 alike
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.zoom ? row.zoom : "zoom 1") << " ratio " << row.ratio << " t "
                                        << row.column);
        view->received_private_ui_action(dj::ACTION_zoom, 0, zoomValue("0"));
        if (row.zoom)
            view->received_private_ui_action(dj::ACTION_zoom, 0, zoomValue(row.zoom));
        view->setDeckRatio(0, row.ratio);
        EXPECT_FLOAT_EQ(view->get_zoomed_peak(0, row.column), row.peak);
    }
    EXPECT_EQ(view->get_zoomed_peak(1, 0), 0.0f);  // deck 2 has no peaks
    EXPECT_EQ(view->get_zoomed_peak(7, 0), 0.0f);
    EXPECT_FALSE(view->setDeckRatio(0, 0.0));
    EXPECT_FALSE(view->setDeckRatio(0, -2.0));
}

TEST_F(RhythmView, ZoomActionThroughTheWindow)
{
    auto* view = make(QStringLiteral("test/rhythm;1;;;color"), {100, 40});
    struct Row {
        const char* before;  // brings the zoom near its start value
        float start;
        const char* action;
        float zoom;
    };
    const Row rows[] = {
        {"20005.466", 2.99f, "+500", 3.0f},  // at most 3.0
        {"-6225.54", 0.81f, "-500", 0.8f},   // at least 0.8
        {"+1000", 1.0305f, "16383", 1.0f},   // set: below the middle is 1.0
        {"0", 1.0f, "32766", 10.0f},         // set: the top is 10.0
        {"0", 1.0f, "+500", 1.0152597f},     // one press of the zoom-out button
        {"0", 1.0f, "reset", 1.0f},          // other kinds change nothing
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        window.receive_action(dj::ACTION_zoom, 1, zoomValue("0"));
        window.receive_action(dj::ACTION_zoom, 1, zoomValue(row.before));
        EXPECT_NEAR(view->zoom(), row.start, 1e-4);
        window.receive_action(dj::ACTION_zoom, 1, zoomValue(row.action));
        EXPECT_FLOAT_EQ(float(view->zoom()), row.zoom);
    }
    window.receive_action(dj::ACTION_zoom, 0, zoomValue("32766"));
    EXPECT_EQ(view->zoom(), 10.0);  // channel 0 reaches every view
    window.receive_action(dj::ACTION_zoom, 2, zoomValue("0"));
    EXPECT_EQ(view->zoom(), 10.0);  // the other deck's zoom does not
}

// Deck 1 at 1 s: the view's left edge is track column 0 (200 columns, one
// peak entry each), beats every 50 columns, a loop over columns 121 to 159.
TEST_F(RhythmView, ColourPaintingWritesBeatsLoopsAndTheMirror)
{
    auto* view = make(QStringLiteral("test/rhythm;1;;#ff0000;color"), {200, 100});
    dj::AUDIOLength length = track(1000, 0.5f);
    length.averages.data()[170] = 0.0f;  // a silent column
    view->setDeckLength(0, length);
    view->setDeckPosition(0, 1.0);
    view->setDeckBeats(0, grid120(100));
    view->setDeckLoop(0, dj::AUDIOLoop{1.2, 0.4, 1.0});
    const QImage shot = render(view);

    // A plain column: the upper 25 rows empty, the lower 25 the colour word.
    EXPECT_EQ(shot.pixel(30, 24), kBlack);
    EXPECT_EQ(shot.pixel(30, 25), kWave);
    EXPECT_EQ(shot.pixel(30, 49), kWave);
    // Beat columns from row 2 to the centre line.
    for (int x : {0, 50}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(shot.pixel(x, 1), kBlack);
        EXPECT_EQ(shot.pixel(x, 2), 0xFFB9B9B9u);
        EXPECT_EQ(shot.pixel(x, 49), 0xFFB9B9B9u);
    }
    EXPECT_EQ(shot.pixel(49, 2), kBlack);
    // Inside the loop: loop colour above, the inverted word below, and the
    // beat of column 150 inverted with rows 0 and 1 in the loop colour.
    EXPECT_EQ(shot.pixel(121, 0), 0xFF6D1414u);
    EXPECT_EQ(shot.pixel(121, 24), 0xFF6D1414u);
    EXPECT_EQ(shot.pixel(121, 25), 0xFFDFBF9Fu);
    EXPECT_EQ(shot.pixel(150, 1), 0xFF6D1414u);
    EXPECT_EQ(shot.pixel(150, 2), 0xFF464646u);
    EXPECT_EQ(view->workImage().pixel(150, 2), 0xF0464646u);
    EXPECT_EQ(shot.pixel(120, 0), kBlack);  // the loop's edges stay outside
    EXPECT_EQ(shot.pixel(160, 0), kBlack);
    // A silent column shows its last row only.
    EXPECT_EQ(shot.pixel(170, 48), kBlack);
    EXPECT_EQ(shot.pixel(170, 49), kWave);
    // The lower half mirrors the upper half around the centre line.
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (x >= 96 && x <= 104 && y <= 38)
                continue;  // the indicator
            ASSERT_EQ(shot.pixel(x, y), shot.pixel(x, 99 - y)) << x << "," << y;
        }
    }
}

// Inside a loop the colour word is inverted; the result stays a valid
// premultiplied pixel, and a word past the track's end stays transparent.
TEST_F(RhythmView, LoopInversionKeepsValidPixels)
{
    auto* view = make(QStringLiteral("test/rhythm;1;;;color"), {200, 40});
    view->setDeckLength(0, track(150, 0.5f, 0xFF050505u));  // ends at column 150
    view->setDeckPosition(0, 1.0);
    view->setDeckLoop(0, dj::AUDIOLoop{1.2, 0.6, 1.0});  // columns 121..179
    const QImage shot = render(view);
    const QImage& work = view->workImage();
    EXPECT_EQ(work.pixel(130, 15), 0xF0F0F0F0u);  // 0xF0FAFAFA held to its alpha
    EXPECT_EQ(work.pixel(130, 0), 0xFF6D1414u);
    EXPECT_EQ(work.pixel(170, 19), 0u);  // past the end
    EXPECT_EQ(shot.pixel(170, 18), 0xFF6D1414u);
    EXPECT_EQ(shot.pixel(170, 19), kBlack);
    EXPECT_EQ(shot.pixel(130, 15), 0xFFF0F0F0u);
}

// A view of channel 0 draws both decks in the drawing order, the last on
// top, and no indicator.
TEST_F(RhythmView, ChannelZeroDrawsBothDecksLastOnTop)
{
    auto* view = make(QStringLiteral("test/rhythm;0;;;color"), {200, 100});
    view->setDeckLength(0, track(1000, 0.5f, 0xFF00FF00u));
    view->setDeckLength(1, track(1000, 0.8f, 0xFF0000FFu));
    view->setDeckPosition(0, 1.0);
    view->setDeckPosition(1, 1.0);
    QImage shot = render(view);  // deck 2 last
    EXPECT_EQ(shot.pixel(100, 9), kBlack);
    EXPECT_EQ(shot.pixel(100, 10), 0xFF0000FFu);
    EXPECT_EQ(shot.pixel(100, 40), 0xFF0000FFu);
    view->setActiveDeck(0);  // deck 1 last
    EXPECT_EQ(view->activeDeck(), 1);
    shot = render(view);
    EXPECT_EQ(shot.pixel(100, 10), 0xFF0000FFu);
    EXPECT_EQ(shot.pixel(100, 25), 0xFF00FF00u);
    EXPECT_EQ(shot.pixel(100, 40), 0xFF00FF00u);
}

TEST_F(RhythmView, ColumnsOutsideTheTrackShowNothingUnlessTheViewIsALineInput)
{
    // Deck 1 at 0.5 s: columns 0..48 lie before the start; the track ends
    // at column 120.
    for (const int channel : {1, 100000}) {
        SCOPED_TRACE(channel);
        auto* view = make(QStringLiteral("test/rhythm;%1;;;color").arg(channel), {200, 100});
        view->setDeckLength(0, track(70, 0.5f));
        view->setDeckPosition(0, 0.5);
        const QImage shot = render(view);
        for (int x : {10, 48}) {  // column 49 truncates to track column 0
            for (int y : {25, 49, 50, 74})
                EXPECT_EQ(shot.pixel(x, y), kBlack) << x << "," << y;
        }
        EXPECT_EQ(shot.pixel(60, 49), kWave);
        EXPECT_EQ(shot.pixel(150, 48), kBlack);
        EXPECT_EQ(shot.pixel(150, 49), channel == 1 ? kBlack : kWave);  // the line input wraps its colours
        EXPECT_EQ(shot.pixel(150, 50), channel == 1 ? kBlack : kWave);
    }
}

TEST_F(RhythmView, IndicatorAndGloss)
{
    auto* view = make(QStringLiteral("test/rhythm;1;;;color"), {200, 52});
    view->setDeckLength(0, track(1000, 1.0f, 0xFFFFFFFFu));
    view->setDeckPosition(0, 1.0);
    view->scaleGlossMask();
    const QImage shot = render(view);
    // The 7-pixel indicator at (W / 2 - 3.5, 1).
    std::vector<int> columns;
    for (int x = 0; x < 200; ++x) {
        if (shot.pixel(x, 20) == kRhythmIndicator)
            columns.push_back(x);
    }
    ASSERT_EQ(columns.size(), 7u);
    EXPECT_EQ(columns.front(), 97);
    EXPECT_NE(shot.pixel(97, 0), kRhythmIndicator);
    EXPECT_EQ(shot.pixel(97, 1), kRhythmIndicator);
    EXPECT_EQ(shot.pixel(97, 37), kRhythmIndicator);
    EXPECT_NE(shot.pixel(97, 38), kRhythmIndicator);
    // The gloss darkens white by its alphas from row floor(52 / 4).
    EXPECT_EQ(shot.pixel(20, 12), 0xFFFFFFFFu);
    for (int k = 0; k < 26; ++k) {
        SCOPED_TRACE(k);
        const int expected = 255 - int(dj::view::mask_data[std::size_t(k)] >> 24);
        EXPECT_NEAR(qRed(shot.pixel(20, 13 + k)), expected, 1);
    }
    EXPECT_EQ(shot.pixel(20, 39), 0xFFFFFFFFu);
}

TEST_F(RhythmView, LineInputChannelDrawsDeckOneExceptInThePlainPainting)
{
    auto* colour = make(QStringLiteral("test/rhythm;100000;;;color"), {200, 100});
    auto* plain = make(QStringLiteral("test/rhythm;100000;;;no_color"), {200, 100});
    auto* plainDeck = make(QStringLiteral("test/rhythm;1;;;no_color"), {200, 100});
    for (rhythm_view* view : {colour, plain, plainDeck}) {
        view->setDeckLength(0, track(1000, 0.5f));
        view->setDeckPosition(0, 1.0);
        view->app_settings_changed(dj::SETTINGS_skin);
    }
    const QImage colourShot = render(colour);
    EXPECT_EQ(colourShot.pixel(30, 30), kWave);
    EXPECT_EQ(colourShot.pixel(97, 10), kRhythmIndicator);

    const QImage plainShot = render(plain);
    for (int y = 0; y < 100; y += 3) {
        for (int x = 0; x < 200; x += 3)
            ASSERT_EQ(plainShot.pixel(x, y), kBackdrop) << x << "," << y;
    }
    // The deck's own plain view draws its picture (black fill) under the peaks.
    const QImage deckShot = render(plainDeck);
    EXPECT_EQ(deckShot.pixel(30, 40), kBackdrop);
    EXPECT_EQ(deckShot.pixel(30, 60), kBlack);
}

TEST_F(RhythmView, CueLabelsInsideTheViewOnly)
{
    auto* view = make(QStringLiteral("test/rhythm;1;;#ff0000;color"), {200, 60});
    view->setDeckPosition(0, 1.0);
    view->setDeckCue(0, dj::AudioCue{QString(), 1, 0.5, 0, QStringLiteral("Drop")});
    view->setDeckCue(0, dj::AudioCue{QString(), 2, -0.2, 0, QStringLiteral("Gone")});  // left of the view
    view->setDeckCue(1, dj::AudioCue{QString(), 1, 5.0, 0, QStringLiteral("Far")});    // deck 2 at -1 s
    const QImage shot = render(view);
    // The cue picture centred on column 50, its label box from column 54.
    EXPECT_EQ(shot.pixel(47, 20), kCueMark);
    EXPECT_EQ(shot.pixel(53, 20), kCueMark);
    EXPECT_EQ(shot.pixel(46, 20), kBlack);
    const int ascent = QFontMetrics(view->labelFont(0)).ascent();
    const QRgb box = shot.pixel(86, ascent / 2);
    EXPECT_NEAR(qRed(box), 50, 2);
    EXPECT_EQ(qRed(box), qBlue(box));
    int red = 0;
    for (int y = 0; y <= ascent; ++y) {
        for (int x = 55; x < 89; ++x)
            red += qRed(shot.pixel(x, y)) > 150 && qGreen(shot.pixel(x, y)) < 100 ? 1 : 0;
    }
    EXPECT_GT(red, 5);  // the name in the label colour
    // Nothing else: no mark or box elsewhere.
    int marked = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 200; ++x)
            marked += (x < 46 || x > 90) && shot.pixel(x, y) != kBlack ? 1 : 0;
    }
    EXPECT_EQ(marked, 0);

    view->setDeckCue(0, dj::AudioCue{QString(), 1, 0.7, 0, QStringLiteral("Moved")});
    view->removeDeckCue(0, 2);
    ASSERT_EQ(view->cues(0).size(), 1);
    EXPECT_EQ(view->cues(0).front().name, QStringLiteral("Moved"));
}

TEST_F(RhythmView, SongEndAlert)
{
    const int saved = dj::global_settings.general.get().song_end_alert;
    const auto setAlertSeconds = [](int seconds) {
        dj::global_settings.general.update([seconds](dj::cfg_general& g) { g.song_end_alert = seconds; });
        emit dj::global_settings.settings_changed(dj::SETTINGS_general);
    };
    setAlertSeconds(0);
    auto* view = make(QStringLiteral("test/rhythm;1;;;color"), {100, 40});
    EXPECT_EQ(view->songEndAlertSeconds(), 0);
    view->setDeckLength(0, track(10000, 0.0f));  // 100 s
    const auto paintAt = [&](double position) {
        view->setDeckPosition(0, position);
        return render(view);
    };
    // Alert seconds 0: only a remaining time of exactly 0.
    paintAt(99.99);
    EXPECT_FALSE(view->songEndAlertRunning());
    QImage shot = paintAt(100.0);
    EXPECT_TRUE(view->songEndAlertRunning());
    EXPECT_TRUE(view->blinkOn());
    EXPECT_EQ(view->remainingSeconds(), 0.0);
    EXPECT_NEAR(qRed(shot.pixel(5, 5)), 180, 2);
    EXPECT_NEAR(qGreen(shot.pixel(5, 5)), 63, 2);
    // Past the end it keeps running but draws no overlay.
    shot = paintAt(100.5);
    EXPECT_TRUE(view->songEndAlertRunning());
    EXPECT_EQ(shot.pixel(5, 5), kBlack);
    // Back before the end: stopped.
    paintAt(50.0);
    EXPECT_FALSE(view->songEndAlertRunning());
    EXPECT_FALSE(view->blinkOn());

    // A stopped deck neither starts nor stops the alert.
    view->setDeckStopped(0, true);
    paintAt(100.0);
    EXPECT_FALSE(view->songEndAlertRunning());
    view->setDeckStopped(0, false);
    paintAt(100.0);
    ASSERT_TRUE(view->songEndAlertRunning());
    view->setDeckStopped(0, true);
    shot = paintAt(50.0);
    EXPECT_TRUE(view->songEndAlertRunning());
    EXPECT_EQ(shot.pixel(5, 5), kBlack);

    // 30 alert seconds and a length of 100.5 s: the last 30.5 s.
    setAlertSeconds(30);
    view->setDeckStopped(0, false);
    paintAt(10.0);
    dj::AUDIOLength longer = track(10050, 0.0f);
    longer.length = 100.5;
    view->setDeckLength(0, longer);
    paintAt(69.9);
    EXPECT_FALSE(view->songEndAlertRunning());
    paintAt(70.0);
    EXPECT_TRUE(view->songEndAlertRunning());

    // The timers blink the overlay: on every 1500 ms for 750 ms.
    view->song_end_duration_timedout();
    EXPECT_FALSE(view->blinkOn());
    EXPECT_EQ(paintAt(70.0).pixel(5, 5), kBlack);
    view->song_end_alert_time_timedout();
    EXPECT_TRUE(view->blinkOn());
    EXPECT_NE(paintAt(70.0).pixel(5, 5), kBlack);

    // Other channels have no alert.
    auto* input = make(QStringLiteral("test/rhythm;100000;;;color"), {100, 40});
    input->setDeckLength(0, track(10000, 0.0f));
    input->setDeckPosition(0, 100.0);
    render(input);
    EXPECT_FALSE(input->songEndAlertRunning());
    setAlertSeconds(saved);
}

TEST_F(RhythmView, DeckColourPicturesTintTheMask)
{
    const QColor saved1 = dj::global_settings.deck1_color;
    const QColor saved2 = dj::global_settings.deck2_color;
    dj::global_settings.deck1_color = QColor(10, 200, 30);
    dj::global_settings.deck2_color = QColor(200, 10, 30);
    auto* view = make(QStringLiteral("test/rhythm;1;;;no_color"), {40, 20});
    auto* live = make(QStringLiteral("misc/d2_track_rhythm;1;;;color"), {40, 20});
    EXPECT_TRUE(view->colouredMask(0).isNull());
    emit dj::global_settings.settings_changed(dj::SETTINGS_skin);

    // The mask's left half is its shape, stretched over the view.
    const QImage deck1 = view->colouredMask(0).convertToFormat(QImage::Format_ARGB32);
    const QImage deck2 = view->colouredMask(1).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(deck1.size(), QSize(40, 20));
    EXPECT_EQ(deck1.pixel(5, 10), QColor(10, 200, 30).rgba());
    EXPECT_EQ(qAlpha(deck1.pixel(35, 10)), 0);
    EXPECT_EQ(deck2.pixel(5, 10), QColor(200, 10, 30).rgba());
    EXPECT_TRUE(live->colouredMask(0).isNull());
    for (int set = rhythm_view::ActiveSet; set <= rhythm_view::OverlapSet; ++set) {
        EXPECT_EQ(view->preparedPicture(rhythm_view::PictureSet(set), 0).size(), QSize(40, 20));
        EXPECT_EQ(live->preparedPicture(rhythm_view::PictureSet(set), 1).size(), QSize(40, 20));
    }
    dj::global_settings.deck1_color = saved1;
    dj::global_settings.deck2_color = saved2;
}

// Pictures of the plain painting keep the size of the last skin change; a
// resized view paints with them inside their bounds (run under ASan). A
// colour view three pixels high has a work image of one row.
TEST_F(RhythmView, PaintingsStayInsideTheirImagesAfterResizes)
{
    auto* plain = make(QStringLiteral("test/rhythm;0;;;no_color"), {200, 80});
    for (int deck = 0; deck < 2; ++deck) {
        plain->setDeckLength(deck, track(1000, deck == 0 ? 0.5f : 0.8f));
        plain->setDeckPosition(deck, 1.0);
        plain->setDeckLoop(deck, dj::AUDIOLoop{1.2, 0.4, 1.0});
    }
    plain->app_settings_changed(dj::SETTINGS_skin);
    resize(plain, {120, 50});
    QImage shot = render(plain);
    EXPECT_EQ(shot.pixel(60, 45), kBlack);
    EXPECT_EQ(shot.pixel(60, 2), kBackdrop);
    resize(plain, {320, 120});
    shot = render(plain);
    EXPECT_EQ(shot.pixel(300, 110), kBlack);
    EXPECT_EQ(shot.pixel(300, 2), kBackdrop);
    plain->setActiveDeck(0);
    EXPECT_EQ(plain->drawingOrder(), (QVector<int>{1, 0}));
    render(plain);

    auto* flat = make(QStringLiteral("test/rhythm;1;;;color"), {200, 3});
    flat->setDeckLength(0, track(1000, 0.5f));
    flat->setDeckPosition(0, 1.0);
    flat->setDeckBeats(0, grid120(100));
    flat->setDeckLoop(0, dj::AUDIOLoop{1.2, 0.4, 1.0});
    ASSERT_EQ(flat->workImage().height(), 1);
    shot = render(flat);
    EXPECT_EQ(shot.pixel(30, 0), kWave);
    resize(flat, {200, 1});
    EXPECT_TRUE(flat->workImage().isNull());
    render(flat);
}

}  // namespace
