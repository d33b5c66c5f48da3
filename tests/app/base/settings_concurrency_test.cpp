// The store and the hub used from several threads at once (run under the
// ThreadSanitizer build as well).
#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "app/base/settings_test_support.h"

#include <thread>
#include <vector>

namespace {

using dj::settings_manager;

// The fixture supplies the store and the messages list that the end of the first test checks.
class SettingsConcurrency : public orvane::test::SettingsStoreTest {};

constexpr int kThreads = 8;
constexpr int kRounds = 300;

// Each thread writes its own key, reads its neighbour's key, and writes its own attribute "t<n>"
// of one shared advanced property. After the joins, every own key must hold the last round's value
// ("299"), and the shared map must hold eight entries of "299". A lost update would show up as an
// older number or a missing entry.
TEST_F(SettingsConcurrency, EightThreadsGetAndSetWithoutLosingValues)
{
    settings_manager* store = settings_manager::instance();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([store, t] {
            // With fewer categories than threads, several threads share a category, but their keys
            // differ by t, so no two threads write the same key.
            const auto category = static_cast<dj::SettingsCategory_enum>(t % dj::SettingsCategoryCount);
            const QString own = QStringLiteral("key-%1").arg(t);
            const QString neighbour = QStringLiteral("key-%1").arg((t + 1) % kThreads);
            for (int i = 0; i < kRounds; ++i) {
                store->set_property(category, own, QString::number(i));
                store->get_property(static_cast<dj::SettingsCategory_enum>((t + 1) % dj::SettingsCategoryCount),
                                    neighbour);
                store->set_advanced_property(dj::SETTINGS_audio, QStringLiteral("shared"),
                                             QStringLiteral("t%1").arg(t), QString::number(i));
                store->get_advanced_property(dj::SETTINGS_audio, QStringLiteral("shared"));
                // Saves at rounds 0, 100 and 200, so saves run while the other threads are still
                // setting values.
                if (i % 100 == 0)
                    store->save();
            }
        });
    }
    // All threads must finish before the final values are read.
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t) {
        const auto category = static_cast<dj::SettingsCategory_enum>(t % dj::SettingsCategoryCount);
        EXPECT_EQ(store->get_property(category, QStringLiteral("key-%1").arg(t)), QString::number(kRounds - 1));
    }
    const QMap<QString, QString> shared = store->get_advanced_property(dj::SETTINGS_audio, QStringLiteral("shared"));
    EXPECT_EQ(shared.size(), kThreads);
    for (const QString& value : shared)
        EXPECT_EQ(value, QString::number(kRounds - 1));
    // None of the concurrent saves reported a failure.
    EXPECT_TRUE(messages.isEmpty());
}

// The test thread plays the GUI thread and publishes 2000 records while seven reader threads copy
// them. Every published record is internally consistent, so any reader that sees an inconsistent
// record has caught a torn read.
TEST(HubConcurrency, ReadersSeeWholeRecordsWhileTheGuiThreadPublishes)
{
    dj::app_settings& hub = dj::global_settings;
    // global_settings is shared by the whole program, so its values are saved here and restored at
    // the end.
    const dj::cfg_general before = hub.general.get();
    const auto actionsBefore = hub.controller_actions.get();

    dj::console_id pad;
    pad.names = QStringList{QStringLiteral("Pad")};
    std::atomic<bool> torn{false};
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < kThreads - 1; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                const dj::cfg_general g = hub.general.get();
                // The writer keeps both fields equal in every record it publishes.
                if (g.scratch_sensitivity != g.cue_sensitivity)
                    torn = true;
                // value() gives an empty list while the pad is still absent, and the inner check
                // then sees nothing.
                const QList<dj::ConsoleAction> actions = hub.controller_actions.get().value(pad);
                for (const dj::ConsoleAction& a : actions) {
                    // In every record the writer publishes, each action's channel equals the
                    // list's size; for example, i = 5 gives six actions, each with channel 6.
                    if (a.channel != actions.size())
                        torn = true;
                }
                (void)hub.learn_mode.load();
                (void)hub.target_fps.load();
            }
        });
    }
    for (int i = 0; i < 2000; ++i) {
        dj::cfg_general g = before;
        g.scratch_sensitivity = i;
        g.cue_sensitivity = i;
        hub.general.set(g);
        // The list grows and shrinks (1 .. 16 actions), so a reader that saw
        // parts of two records finds a channel that is not the list's size.
        hub.controller_actions.update([&](auto& map) {
            QList<dj::ConsoleAction>& list = map[pad];
            list.resize(i % 16 + 1);
            // resize keeps the old elements, so every element is rewritten, not only the new ones.
            for (dj::ConsoleAction& a : list)
                a.channel = int(list.size());
        });
        hub.learn_mode = (i % 2) == 0;
        hub.target_fps = float(i);
    }
    // Set only after the writer has published its last record, so the readers stop after all 2000
    // rounds.
    stop = true;
    for (std::thread& reader : readers)
        reader.join();

    EXPECT_FALSE(torn);
    // learn_mode and target_fps are reset to fixed values, not to saved ones.
    hub.general.set(before);
    hub.controller_actions.set(actionsBefore);
    hub.learn_mode = false;
    hub.target_fps = 60.0f;
}

} // namespace
