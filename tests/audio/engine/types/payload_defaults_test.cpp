// Default-constructed audio payloads hold the documented values.
#include "audio/engine/types/audio_meta_types.h"
#include "audio/engine/types/deck_mode.h"

#include <QtCore/QVariant>

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <type_traits>

namespace {

using namespace dj;

// Checks that each audio payload type starts from its documented values. row() wraps a
// brace-initialised T and a hand-written expected T in QVariants, and the test compares their
// metatypes and then the values through QVariant equality. AudioPeak is checked against an
// all-zero byte image instead. AudioMediaInfo is checked member by member, because its comparison
// skips members. Compile-time asserts fix AudioPeak's array sizes and the deck mode numbers.
struct DefaultCase {
    const char* type;
    QVariant actual;    // a default-constructed value
    QVariant expected;  // the documented default, written out
};

// The actual side is always T{}, so each row tests exactly what a brace-initialised payload holds.
// The expected side lists designated initialisers, which C++ requires in member declaration order.
template <typename T>
DefaultCase row(const char* type, const T& expected)
{
    return {type, QVariant::fromValue(T{}), QVariant::fromValue(expected)};
}

// Builds the expected AudioPeak by copying zero bytes over it, which is valid only because the
// type is trivially copyable, as asserted below. The static buffer keeps the large block of zeros
// off the stack.
AudioPeak zeroedPeak()
{
    static const unsigned char zeros[sizeof(AudioPeak)] = {};
    AudioPeak peak;
    std::memcpy(&peak, zeros, sizeof peak);
    return peak;
}

TEST(PayloadDefaults, EachTypeStartsFromItsDocumentedValue)
{
    // AUDIOTrackInfo's nested results must equal their own rows, for example a BPM of 90 and key
    // −1. Its own gridOffset is −1, against the nested BPM results' 0.
    const std::vector<DefaultCase> cases = {
        row("AudioProp", AudioProp{.uiValue = 0.0, .value = 0.0, .defaultValue = 0.0,
                                   .flag = false, .pending = false}),
        row("AudioSongPos", AudioSongPos{.decks = {-1.0, -1.0},
                                         .samples = {-1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0},
                                         .sequencers = {-1.0, -1.0}}),
        row("VisualsSource", VisualsSource{.unused = 0.0f, .cpuLoad = 0.0f, .battery = 0.0f,
                                           .leftLevels = {0.0f, 0.0f},
                                           .rightLevels = {0.0f, 0.0f},
                                           .reserved = {0.0f, 0.0f}}),
        row("AudioRecord", AudioRecord{.path = QString(), .recording = 0}),
        row("UIDJError", UIDJError{.kind = 0, .text = QString(), .priority = 0, .channel = 0}),
        row("AudioPeak", zeroedPeak()),
        row("AUDIOLength", AUDIOLength{.length = 0.0, .peaks = {}, .averages = {}, .colours = {},
                                       .count = 0, .reanalysed = false, .path = QString()}),
        row("AudioCue", AudioCue{.file = QString(), .number = 0, .seconds = 0.0, .position = 0,
                                 .name = QString()}),
        row("AUDIOLoop", AUDIOLoop{.start = -1.0, .length = 0.0, .beats = 1.0}),
        row("AUDIOKeyResults", AUDIOKeyResults{.key = -1, .keyStrength = 0.0f, .tuningHz = 0.0f,
                                               .path = QString(), .force = false}),
        row("AUDIOBPMResults", AUDIOBPMResults{.bpm = 90.0, .gridOffset = 0.0, .beats = {},
                                               .timeSignature = -1, .firstDownbeat = -1,
                                               .path = QString(), .force = false}),
        row("AUDIOSamples", AUDIOSamples{.samples = {}, .selected = 0}),
        row("AUDIOEffects", AUDIOEffects{.effects = {}, .current = 0, .order = {}}),
        row("AudioAnalyzeData", AudioAnalyzeData{.state = 0, .error = UIDJError{}, .path = QString(),
                                                 .percent = 0.0f, .bpm = 0.0f, .key = 0,
                                                 .force = false, .trackNumber = 0,
                                                 .trackCount = 0, .loudness = 0.0f}),
        row("AudioEncodeData", AudioEncodeData{.status = 0, .error = UIDJError{}, .file = QString(),
                                               .progress = 0.0f}),
        row("AUDIOEffectLimitInfo", AUDIOEffectLimitInfo{.bank = 0, .lower = false, .value = 0,
                                                         .slot = 0}),
        row("AUDIOEffectBankActivationStatus",
            AUDIOEffectBankActivationStatus{.wetness = {0.0f, 0.0f}, .enabled = {false, false}}),
        row("AUDIOArrangerSampleConfig", AUDIOArrangerSampleConfig{
                                             .steps = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}),
        row("AUDIOCircularBufferStatus", AUDIOCircularBufferStatus{.level = 0.0}),
        row("Panel_info", Panel_info{.name = QString(), .visible = {}, .widgets = {}, .groups = {}}),
        row("AUDIOTrackInfo",
            AUDIOTrackInfo{.mediaInfo = AudioMediaInfo{},
                           .bpmResults = AUDIOBPMResults{.bpm = 90.0, .gridOffset = 0.0,
                                                         .beats = {}, .timeSignature = -1,
                                                         .firstDownbeat = -1, .path = QString(),
                                                         .force = false},
                           .beats = {},
                           .gridValue = -1,
                           .keyResults = AUDIOKeyResults{.key = -1, .keyStrength = 0.0f,
                                                         .tuningHz = 0.0f, .path = QString(),
                                                         .force = false},
                           .gridOffset = -1.0,
                           .mediaInfoRead = false,
                           .loudness = 0.0f}),
    };
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(c.type);
        // Comparing metatypes first reports a row that wrapped the wrong type separately from a
        // value mismatch.
        EXPECT_EQ(c.actual.metaType(), c.expected.metaType());
        EXPECT_TRUE(c.actual == c.expected);
    }
}

// The media record's comparison skips two members; check them one by one.
TEST(PayloadDefaults, MediaInformationIsEmptyWithANullCover)
{
    const AudioMediaInfo info;
    EXPECT_EQ(info.id, 0);
    // The eleven text members, comment included, must each be empty.
    for (const QString* text : {&info.path, &info.fileName, &info.artist, &info.title, &info.album,
                                &info.genre, &info.year, &info.comment, &info.trackNumber,
                                &info.composer, &info.albumArtist})
        EXPECT_TRUE(text->isEmpty());
    EXPECT_EQ(info.bpm, 0.0f);
    EXPECT_EQ(info.length, 0.0);
    EXPECT_EQ(info.bitrate, 0.0);
    EXPECT_EQ(info.sampleRate, 0.0f);
    // The cover must be null, meaning no image data at all, unlike the fixture's filled 2×2 cover.
    EXPECT_TRUE(info.cover.isNull());
}

// A batch is a plain record of 2000 points, copied byte for byte.
static_assert(std::is_trivially_copyable_v<AudioPeak>);
// The three parallel arrays of times, left peaks and right peaks each hold 2000 points; zeroedPeak
// relies on the whole record being one plain byte block.
static_assert(std::size(AudioPeak{}.times) == 2000 && std::size(AudioPeak{}.leftPeaks) == 2000
              && std::size(AudioPeak{}.rightPeaks) == 2000);

// Pins the deck modes to 0 through 3 in this order, the same way the audio state codes are pinned.
static_assert(DECKMODE_track_player == 0 && DECKMODE_sampler == 1 && DECKMODE_sequencer == 2
              && DECKMODE_external_source == 3);

} // namespace
