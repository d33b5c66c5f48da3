// The change hub: initial values, signals across threads, learn mode and the
// lookups that never insert.
#include "app/base/app_settings.h"

#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

// Reads the process-wide dj::global_settings, so these expectations only hold while nothing
// earlier in the process has changed these fields.
TEST(Hub, StartsWithTheInitialValues)
{
    const dj::app_settings& hub = dj::global_settings;
    const dj::cfg_general general = hub.general.get();
    EXPECT_TRUE(general.eq_enabled);
    EXPECT_TRUE(general.eq_kill_enabled);
    EXPECT_TRUE(general.limiter_enabled);
    EXPECT_FALSE(general.tonality_standard_notation);
    EXPECT_FALSE(general.pitch_reset);
    EXPECT_EQ(general.song_end_alert, 0);
    EXPECT_EQ(general.max_file_size_decompression, 0);
    // An invalid QVariant here means the option has never been set.
    EXPECT_FALSE(general.high_performance.isValid());
    EXPECT_FALSE(general.high_performance_in_force.isValid());
    EXPECT_FALSE(general.spare.isValid());

    EXPECT_FLOAT_EQ(hub.target_fps.load(), 60.0f);
    EXPECT_TRUE(hub.smooth_animation.load());
    EXPECT_FALSE(hub.dynamic_tempo.load());
    EXPECT_FALSE(hub.touch_used.load());
    EXPECT_FALSE(hub.learn_mode.load());

    const dj::cfg_sound_params sound = hub.sound_params.get();
    EXPECT_EQ(sound.sample_rate, 44100);
    EXPECT_EQ(sound.latency, -1);
    EXPECT_EQ(sound.reserved, 0);
    EXPECT_FALSE(sound.flag);

    const dj::cfg_record record = hub.record.get();
    EXPECT_TRUE(record.direct_mode);
    EXPECT_EQ(record.buffer_size, 200);
    EXPECT_EQ(record.format, 0);
    EXPECT_TRUE(record.directory.isEmpty());

    // Whole structs are compared with default-constructed ones, so these two types need an
    // equality operator.
    EXPECT_EQ(hub.mixer.get(), dj::cfg_mixer{});
    EXPECT_EQ(hub.browser.get(), dj::cfg_browser{});
    EXPECT_FALSE(hub.connect.get().connected);
    EXPECT_TRUE(hub.controllers.get().isEmpty());
    EXPECT_TRUE(hub.controller_actions.get().isEmpty());
    EXPECT_TRUE(hub.keyboard_shortcuts.get().isEmpty());
}

// Lives in a thread of its own and hands what it receives to the test.
class Receiver : public QObject {
public:
    // Each promise takes only one value; a second emission before disconnection would make
    // set_value throw std::future_error.
    std::promise<std::pair<dj::SettingsCategory_enum, QThread*>> category;
    std::promise<std::pair<dj::control_value, QThread*>> learned;
    std::promise<std::pair<dj::console_id, qint32>> midiLearned;
};

TEST(Hub, SignalsReachAReceiverInAnotherThreadQueued)
{
    QThread thread;
    Receiver receiver;
    // Moved before the thread runs, so that the receiver's thread differs from the emitting thread
    // and the connections below are queued.
    receiver.moveToThread(&thread);

    // Passing &receiver as the context object makes the lambda run in the receiver's thread rather
    // than in the thread that emits.
    const auto c1 = QObject::connect(&dj::global_settings, &dj::app_settings::settings_changed, &receiver,
                                     [&receiver](dj::SettingsCategory_enum c) {
                                         receiver.category.set_value({c, QThread::currentThread()});
                                     });
    const auto c2 = QObject::connect(&dj::global_settings, &dj::app_settings::control_learned, &receiver,
                                     [&receiver](dj::UIActionEnum, int, dj::control_value v) {
                                         receiver.learned.set_value({v, QThread::currentThread()});
                                     });
    const auto c3 = QObject::connect(&dj::global_settings, &dj::app_settings::midi_control_learned, &receiver,
                                     [&receiver](dj::console_id id, qint32 message) {
                                         receiver.midiLearned.set_value({id, message});
                                     });

    // Started after the connections exist, so the receiving thread sees them.
    thread.start();

    // Every field is filled in, so the equality check after delivery covers text and extra as well
    // as kind and value.
    dj::control_value value;
    value.kind = dj::VALUE_set;
    value.value = 16383;
    value.text = QStringLiteral("learned");
    value.extra = QVariant(42);
    dj::console_id pad;
    pad.names = QStringList{QStringLiteral("Pad One")};
    pad.vid = 0x1234;

    // Each future becomes ready when the receiving thread sets its promise.
    auto categoryFuture = receiver.category.get_future();
    auto learnedFuture = receiver.learned.get_future();
    auto midiFuture = receiver.midiLearned.get_future();
    emit dj::global_settings.settings_changed(dj::SETTINGS_high_performance);
    // Channel 2 is passed but not checked here; the copy test below checks the channel.
    dj::global_settings.notify_learn_control(dj::UIActionEnum(5), 2, value);
    emit dj::global_settings.midi_control_learned(pad, 0x903C7F);

    using namespace std::chrono_literals;
    // The 60-second bound makes a lost queued call fail the test instead of hanging it.
    ASSERT_EQ(categoryFuture.wait_for(60s), std::future_status::ready);
    ASSERT_EQ(learnedFuture.wait_for(60s), std::future_status::ready);
    ASSERT_EQ(midiFuture.wait_for(60s), std::future_status::ready);
    const auto [category, categoryThread] = categoryFuture.get();
    EXPECT_EQ(category, dj::SETTINGS_high_performance);
    // Comparing against &thread shows the lambda ran in the worker thread, not in the test's own
    // thread.
    EXPECT_EQ(categoryThread, &thread);
    const auto [learnedValue, learnedThread] = learnedFuture.get();
    EXPECT_EQ(learnedValue, value);
    EXPECT_EQ(learnedThread, &thread);
    const auto [id, message] = midiFuture.get();
    EXPECT_EQ(id.names, pad.names);
    EXPECT_EQ(id.vid, 0x1234);
    EXPECT_EQ(message, 0x903C7F);

    // The hub outlives this test while the lambdas capture the local receiver, so the connections
    // must go before the receiver does.
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    QObject::disconnect(c3);
    // quit then wait, because destroying a QThread that is still running aborts the program.
    thread.quit();
    thread.wait();
}

// With no context object the connection is direct, so the lambda runs inside notify_learn_control
// and its results can be read straight after.
TEST(Hub, NotifyLearnControlEmitsACopyOfTheValue)
{
    dj::control_value value;
    value.kind = dj::VALUE_temporary;
    value.text = QStringLiteral("original");
    value.extra = QVariant(QStringLiteral("payload"));

    dj::control_value received;
    int channel = 0;
    int count = 0;
    const auto c = QObject::connect(&dj::global_settings, &dj::app_settings::control_learned,
                                    [&](dj::UIActionEnum, int ch, dj::control_value v) {
                                        received = v;
                                        channel = ch;
                                        ++count;
                                        // Changing the lambda's own parameter must not reach the
                                        // caller's value, which is checked below to still read
                                        // "original".
                                        v.text = QStringLiteral("changed by the receiver");
                                    });
    dj::global_settings.notify_learn_control(dj::UIActionEnum(3), 1001, value);
    QObject::disconnect(c);

    EXPECT_EQ(count, 1);
    EXPECT_EQ(channel, 1001);
    EXPECT_EQ(received, value);
    EXPECT_EQ(value.text, QStringLiteral("original"));
}

TEST(Hub, ControllerLookupsNeverInsert)
{
    dj::app_settings& hub = dj::global_settings;
    const auto before = hub.controller_actions.get();

    dj::console_id pattern;
    pattern.sysex = QStringLiteral("F07E??0602");
    dj::ConsoleAction action;
    action.channel = 7;
    action.control.name = QStringLiteral("play");
    // update gives the callback mutable access to the stored map; operator[] adds exactly one key
    // here.
    hub.controller_actions.update([&](auto& map) { map[pattern].append(action); });

    dj::console_id concrete;
    concrete.sysex = QStringLiteral("F07E010602");
    concrete.names = QStringList{QStringLiteral("Deck")};
    dj::console_id unknown;
    unknown.names = QStringList{QStringLiteral("Nobody")};

    const auto map = hub.controller_actions.get();
    const QList<dj::ConsoleAction> found = map.value(concrete);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].channel, 7);
    EXPECT_EQ(found[0].control_name(), QStringLiteral("play"));
    EXPECT_TRUE(map.value(unknown).isEmpty());
    EXPECT_FALSE(map.contains(unknown));
    // Growth by exactly one shows that value() and contains() on the other ids added nothing.
    EXPECT_EQ(hub.controller_actions.get().size(), before.size() + 1);
    // read runs the callback on the stored map and returns what the callback returns.
    EXPECT_EQ(hub.controller_actions.read([&](const auto& m) { return m.value(concrete).size(); }), 1);

    // Puts the shared map back as it was, so later tests see no leftover entry.
    hub.controller_actions.set(before);
}

} // namespace
