// Every registered audio payload crosses from a worker thread to the main
// thread in a queued signal and arrives unchanged, under its registered name.
#include "audio/engine/types/audio_meta_types.h"
#include "audio/engine/types/media_info_fixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QThread>
#include <QtCore/QVariant>
#include <QtGui/QColor>

#include <gtest/gtest.h>

#include <memory>

namespace orvane::test::engine {

// Gives the test an object whose signal has the engine's (code, channel, QVariant) shape. The test
// connects it queued to a receiver created in the main thread, so each payload has to travel
// inside the QVariant across threads.
class PropertySender : public QObject {
    Q_OBJECT
signals:
    void send_audio_property_changed(dj::AUDIOEnum code, int channel, QVariant value);
};

namespace {

using namespace dj;

// Every field is non-zero or non-empty, so the UIDJError sample differs from a default-built one,
// as the typed test requires.
UIDJError sampleError()
{
    return {8, QStringLiteral("Cannot open file"), 95, 2};
}

// Reused inside the AUDIOTrackInfo sample, so the nested BPM record is checked after the crossing
// as well.
AUDIOBPMResults sampleBpm()
{
    return {128.0, 0.25, {{0.5, 127.9f, 0.9f}, {0.97, 128.1f, 0.8f}}, 4, 1,
            QStringLiteral("/music/a.mp3"), true};
}

// Also reused by the AUDIOTrackInfo sample, next to sampleBpm().
AUDIOKeyResults sampleKey()
{
    return {14, 0.7f, 440.5f, QStringLiteral("/music/a.mp3"), true};
}

// What each payload type is registered as, and a value unlike its default.
template <typename T>
struct Payload;

// Defines one Payload specialisation per type. `name` is the string the test passes to
// QMetaType::fromName. The variadic tail lets brace initialisers with commas, and immediately
// invoked lambdas, pass as a single argument.
#define ORVANE_PAYLOAD(Type, Name, ...)                     \
    template <>                                              \
    struct Payload<Type> {                                   \
        static constexpr const char* name = Name;            \
        static Type sample() { return __VA_ARGS__; }         \
    };

ORVANE_PAYLOAD(AudioProp, "dj::AudioProp", AudioProp{12000.0, 0.5, 0.25, true, true})
ORVANE_PAYLOAD(AudioSongPos, "dj::AudioSongPos",
               AudioSongPos{{1.5, 2.5}, {0.1, -1.0, 0.3, -1.0, 0.5, 0.6, -1.0, 0.8}, {0.25, -1.0}})
ORVANE_PAYLOAD(VisualsSource, "dj::VisualsSource",
               VisualsSource{0.0f, 0.4f, 0.9f, {0.1f, 0.2f}, {0.3f, 0.4f}, {0.0f, 0.0f}})
ORVANE_PAYLOAD(AudioRecord, "dj::AudioRecord", AudioRecord{QStringLiteral("/rec/0rec.wav"), 1})
ORVANE_PAYLOAD(UIDJError, "dj::UIDJError", sampleError())
ORVANE_PAYLOAD(AudioPeak, "dj::AudioPeak", [] {
    AudioPeak peak;
    // Fills the whole batch, so every slot of the three arrays holds a checked value.
    peak.count = AudioPeakBatchSize;
    for (int i = 0; i < AudioPeakBatchSize; ++i) {
        peak.times[i] = i * 0.01;
        // The two moduli differ, so the left and right arrays differ. For example, i = 100 gives
        // 3/97 on the left and 11/89 on the right.
        peak.leftPeaks[i] = float(i % 97) / 97.0f;
        peak.rightPeaks[i] = float(i % 89) / 89.0f;
    }
    peak.position = 4321;
    peak.length = 35001;
    return peak;
}())
ORVANE_PAYLOAD(AUDIOLength, "dj::AUDIOLength", [] {
    // The first array holds 70002 elements, twice the count of 35001 used by the other two arrays
    // and by the count field.
    AUDIOLength length{350.0, makeSharedArray<float>(70002), makeSharedArray<float>(35001),
                       makeSharedArray<unsigned int>(35001), 35001, true,
                       QStringLiteral("/music/a.mp3")};
    // Index 70001 is the last of the 70002 peak slots. Together with the first colour, this puts
    // values at both ends of the shared storage.
    length.peaks.data()[70001] = 0.75f;
    length.colours.data()[0] = 0xFFD00000u;
    return length;
}())
ORVANE_PAYLOAD(AudioCue, "dj::AudioCue",
               AudioCue{QStringLiteral("/music/a.mp3"), 3, 12.5, 551250, QStringLiteral("Drop")})
ORVANE_PAYLOAD(AUDIOLoop, "dj::AUDIOLoop", AUDIOLoop{10.0, 1.875, 4.0})
ORVANE_PAYLOAD(AUDIOKeyResults, "dj::AUDIOKeyResults", sampleKey())
ORVANE_PAYLOAD(AUDIOBPMResults, "dj::AUDIOBPMResults", sampleBpm())
ORVANE_PAYLOAD(AUDIOSamples, "dj::AUDIOSamples",
               AUDIOSamples{{{1, QStringLiteral("kick"), QStringLiteral("/s/kick.wav"), 0.5, 16383.0,
                              50.0, 0, 0, true, false, false},
                             {3, QStringLiteral("rec"), QStringLiteral("/s/rec_1.wav"), 2.0, 32766.0,
                              100.0, 0, 0, false, true, true}},
                            3})
ORVANE_PAYLOAD(AUDIOEffects, "dj::AUDIOEffects", [] {
    AUDIOEffect echo{4, QStringLiteral("Echo"), true, {}};
    // Only params 0 and 5 get values; the rest keep their defaults.
    echo.params[0] = {8000.0, 0.25, 0.0, {false, false}};
    echo.params[5] = {32766.0, 1.0, 0.0, {false, false}};
    return AUDIOEffects{{echo, AUDIOEffect{7, QStringLiteral("Flanger"), false, {}}}, 1, {7, 4, 2}};
}())
ORVANE_PAYLOAD(AudioMediaInfo, "dj::AudioMediaInfo", filledMediaInfo())
ORVANE_PAYLOAD(AudioAnalyzeData, "dj::AudioAnalyzeData",
               AudioAnalyzeData{3, UIDJError{4, QStringLiteral("Error analyzing /m/a.mp3 ..."), 50, 0},
                                QStringLiteral("/m/a.mp3"), 100.0f, -1.0f, 5, true, 2, 9, -20.5f})
ORVANE_PAYLOAD(AudioEncodeData, "dj::AudioEncodeData",
               AudioEncodeData{3, UIDJError{11, QStringLiteral("Error encoding /r/a.ogg ..."), 50, 0},
                               QStringLiteral("/r/a.ogg"), 100.0f})
ORVANE_PAYLOAD(AUDIOEffectLimitInfo, "dj::AUDIOEffectLimitInfo", AUDIOEffectLimitInfo{1, true, 8191, 3})
ORVANE_PAYLOAD(AUDIOEffectBankActivationStatus, "dj::AUDIOEffectBankActivationStatus",
               AUDIOEffectBankActivationStatus{{0.25f, 1.0f}, {true, false}})
ORVANE_PAYLOAD(AUDIOArrangerSampleConfig, "dj::AUDIOArrangerSampleConfig",
               AUDIOArrangerSampleConfig{{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1}})
ORVANE_PAYLOAD(AUDIOCircularBufferStatus, "dj::AUDIOCircularBufferStatus",
               AUDIOCircularBufferStatus{0.625})
ORVANE_PAYLOAD(Panel_info, "dj::Panel_info", [] {
    static int widgetStandIn = 0;  // the engine only carries widget pointers
    QWidget* const fakeWidget = reinterpret_cast<QWidget*>(&widgetStandIn);
    return Panel_info{QStringLiteral("edit_bpm_A^track_info_A"),
                      {QStringLiteral("track_info_A"), QStringLiteral("mixer")},
                      {{QStringLiteral("mixer"), {fakeWidget}}},
                      {{2, {QStringLiteral("track_info_A"), QStringLiteral("edit_bpm_A")}}}};
}())
ORVANE_PAYLOAD(control_value, "control_value", [] {
    control_value v;
    // Each member is set apart from its default, so the value differs from control_value{}.
    v.kind = VALUE_set;
    v.value = 16383.0;
    v.text = QStringLiteral("deck1");
    v.pressed = true;
    return v;
}())
ORVANE_PAYLOAD(AUDIOTrackInfo, "dj::AUDIOTrackInfo",
               AUDIOTrackInfo{filledMediaInfo(), sampleBpm(), {0.5, 0.97}, 4, sampleKey(), 0.125,
                              true, -9.5f})

#undef ORVANE_PAYLOAD

// The media record's own comparison skips two members that must travel too.
template <typename T>
void expectSameExtras(const T&, const T&)
{
}

// A non-template overload wins over the no-op template for an exact match. It compares id and
// comment directly.
void expectSameExtras(const AudioMediaInfo& a, const AudioMediaInfo& b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.comment, b.comment);
}

// Reaches the media record nested in the track info, so its id and comment are checked too.
void expectSameExtras(const AUDIOTrackInfo& a, const AUDIOTrackInfo& b)
{
    expectSameExtras(a.mediaInfo, b.mediaInfo);
}

template <typename T>
class QueuedPayload : public ::testing::Test {
protected:
    // Runs before every typed test, so the name lookups below find the registrations.
    void SetUp() override { registerAudioMetaTypes(); }
};

using PayloadTypes =
    ::testing::Types<AudioProp, AudioSongPos, VisualsSource, AudioRecord, UIDJError, AudioPeak,
                     AUDIOLength, AudioCue, AUDIOLoop, AUDIOKeyResults, AUDIOBPMResults,
                     AUDIOSamples, AUDIOEffects, AudioMediaInfo, AudioAnalyzeData,
                     AudioEncodeData, AUDIOEffectLimitInfo, AUDIOEffectBankActivationStatus,
                     AUDIOArrangerSampleConfig, AUDIOCircularBufferStatus, Panel_info,
                     control_value, AUDIOTrackInfo>;
// Instantiates the typed test once for each of the 23 types. A type without a Payload
// specialisation fails to compile.
TYPED_TEST_SUITE(QueuedPayload, PayloadTypes);

TYPED_TEST(QueuedPayload, ArrivesUnchangedInTheMainThreadUnderItsName)
{
    using T = TypeParam;
    const QMetaType registered = QMetaType::fromName(Payload<T>::name);
    ASSERT_TRUE(registered.isValid()) << Payload<T>::name;
    // The name must resolve to the meta-type of this exact C++ type, not merely to some registered
    // type.
    EXPECT_EQ(registered, QMetaType::fromType<T>());

    const T sent = Payload<T>::sample();
    // If the sample equalled the default, a crossing that lost the contents would still pass.
    ASSERT_FALSE(sent == T{}) << "the sample must differ from the default";

    PropertySender sender;
    QObject receiver;
    QThread* arrivedIn = nullptr;
    // Both start at values other than those emitted (AUDIO_deck_mode, 10002), so a delivery is
    // visible.
    AUDIOEnum arrivedCode = AUDIO_peak_detected;
    int arrivedChannel = 0;
    QVariant arrived;
    // Queued to a receiver owned by the main thread, so the lambda runs there from a posted
    // MetaCall event rather than inside the emit.
    QObject::connect(&sender, &PropertySender::send_audio_property_changed, &receiver,
                     [&](AUDIOEnum code, int channel, QVariant value) {
                         arrivedIn = QThread::currentThread();
                         arrivedCode = code;
                         arrivedChannel = channel;
                         arrived = value;
                     },
                     Qt::QueuedConnection);

    // The worker only emits. The unique_ptr deletes the thread after wait() has joined it.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        emit sender.send_audio_property_changed(AUDIO_deck_mode, 10002, QVariant::fromValue(sent));
    }));
    worker->start();
    // After wait() returns, the emit has finished and the call is already posted to the receiver.
    ASSERT_TRUE(worker->wait());
    EXPECT_EQ(arrivedIn, nullptr);  // nothing runs before the main thread's event loop
    // Delivers only the MetaCall events queued for the receiver, running the lambda here
    // synchronously without a full event loop.
    QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);

    EXPECT_EQ(arrivedIn, QThread::currentThread());
    EXPECT_EQ(arrivedCode, AUDIO_deck_mode);
    EXPECT_EQ(arrivedChannel, 10002);
    // Checked before the cast, so a wrong type is reported as a type mismatch rather than as a
    // value difference.
    ASSERT_EQ(arrived.metaType(), registered);
    const T received = qvariant_cast<T>(arrived);
    EXPECT_TRUE(received == sent);
    // Does real work only for the media record and the track info; for the other types it is the
    // empty template.
    expectSameExtras(received, sent);
}

TEST(QueuedPayloadNames, CodesAndErrorKindsTravelUnderTheirShortNames)
{
    registerAudioMetaTypes();
    registerAudioMetaTypes();  // a second call changes nothing
    // The enums must also resolve under their short names, without the dj:: prefix.
    EXPECT_EQ(QMetaType::fromName("AUDIOEnum"), QMetaType::fromType<AUDIOEnum>());
    EXPECT_EQ(QMetaType::fromName("DJErrorEnum"), QMetaType::fromType<DJErrorEnum>());
}

TEST(QueuedPayloadNames, ALengthCopySharesItsArraysWithTheOriginal)
{
    registerAudioMetaTypes();
    const AUDIOLength original = Payload<AUDIOLength>::sample();
    // Copying shares the three arrays rather than duplicating them: the data pointers are equal.
    const AUDIOLength copy = original;
    EXPECT_EQ(copy.peaks.data(), original.peaks.data());
    EXPECT_EQ(copy.averages.data(), original.averages.data());
    EXPECT_EQ(copy.colours.data(), original.colours.data());

    // A round trip through QVariant keeps the sharing as well.
    const AUDIOLength travelled = qvariant_cast<AUDIOLength>(QVariant::fromValue(original));
    EXPECT_EQ(travelled.peaks.data(), original.peaks.data());
    // Writes through the original's data pointer, which stays writable even though `original` is
    // const.
    original.peaks.data()[1] = 0.5f;  // the scanner writes; every holder sees it
    EXPECT_EQ(travelled.peaks.data()[1], 0.5f);
}

} // namespace
} // namespace orvane::test::engine

#include "queued_payload_test.moc"
