#pragma once
// The change hub: the in-memory copy of the settings that running code reads
// often, and the signals that announce changes. Its one instance is
// dj::global_settings. The settings file (settings_manager) stays the
// persistent store; pages read it, copy their values here and announce the
// category with settings_changed.
//
// ACCESS PATTERN (every thread: GUI, engine, decks, recorder, controllers)
//
// Scalars are std::atomic: read and write them directly, no lock.
//
//     if (dj::global_settings.learn_mode) { ... }          // any thread
//     dj::global_settings.target_fps = 30.0f;              // GUI thread
//
// Records (general, mixer, browser, connect, record, sound_params) and the
// lists and maps are dj::Guarded<T>: get() returns a copy taken under a short
// lock, set() replaces the whole value. Take one copy and read all the fields
// you need from it, so they belong together:
//
//     const dj::cfg_general general = dj::global_settings.general.get();
//     if (general.pitch_reset) resetPitch();
//     alertSeconds = general.song_end_alert;
//
//     dj::global_settings.general.set(page_values);        // a page publishes
//     emit dj::global_settings.settings_changed(dj::SETTINGS_general);
//
//     dj::global_settings.general.update([](dj::cfg_general& g) { g.eq_enabled = false; });
//
// update() changes a copy and publishes it; writers are serialised, so two
// updates never lose each other's change. A value is never changed in place
// after it is published, so a copy that a reader holds stays valid.
//
// Lists and maps are copied cheaply (Qt's implicit sharing). Look a
// controller up with SlowMap::value(), which never inserts; operator[] on the
// shared map would add an entry from a reading thread:
//
//     const auto actions = dj::global_settings.controller_actions.get().value(id);
//     for (const dj::ConsoleAction& a : actions) { ... }
//
//     dj::global_settings.keyboard_shortcuts.set(shortcuts);  // GUI thread
//
// Real-time code (audio callbacks, DSP process calls) never calls get(): it
// keeps its own copy of what it needs (in atomics of its own), refreshed from
// the hub when the notice of the category arrives.
//
// Receivers in other threads connect to the signals with queued connections;
// the payload types are registered when the hub is built.
#include "app/base/guarded.h"
#include "app/vocabulary/control_value.h"
#include "audio/engine/types/cfg_record.h"
#include "audio/engine/types/cfg_sound_params.h"
#include "controllers/types/console_action.h"
#include "controllers/types/console_id.h"
#include "controllers/types/console_mapping.h"
#include "controllers/types/slow_map.h"
#include "online/types/cfg_connect.h"
#include "settings/types/cfg_browser.h"
#include "settings/types/cfg_general.h"
#include "settings/types/cfg_mixer.h"
#include "settings/types/keyboard_shorcut.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <atomic>

namespace dj {

class MappingData;

class app_settings : public QObject {
    Q_OBJECT
public:
    app_settings();
    ~app_settings() override;
    app_settings(const app_settings&) = delete;
    app_settings& operator=(const app_settings&) = delete;

    // Emits control_learned with a copy of `value`; skin controls call it
    // instead of sending their action while learn_mode is set.
    void notify_learn_control(UIActionEnum action, int channel, control_value value);

    // Output parameters of the audio page; the sample rate is read everywhere.
    Guarded<cfg_sound_params> sound_params;
    // Recording options (category audio, written by the recording page).
    Guarded<cfg_record> record;
    // Browser options.
    Guarded<cfg_browser> browser;
    // General options; the EQ, EQ kill and limiter switches start true.
    Guarded<cfg_general> general;
    // Mixer options.
    Guarded<cfg_mixer> mixer;
    // The online account.
    Guarded<cfg_connect> connect;

    std::atomic<bool> dynamic_tempo{false};    // tempo analysis choice, not stored
    std::atomic<bool> touch_used{false};       // a touch reached a skin button
    std::atomic<bool> smooth_animation{true};  // smooth moving displays
    std::atomic<float> target_fps{60.0f};      // frame rate of the animation loop

    // The controllers in use.
    Guarded<QList<console_id>> controllers;
    // The bindings of each controller's mapping.
    Guarded<SlowMap<console_id, QList<ConsoleAction>>> controller_actions;
    // The mapping of each controller.
    Guarded<SlowMap<console_id, ConsoleMapping>> controller_mappings;
    // The lines each controller's mapping sends when its output opens and
    // when it closes (hexadecimal text).
    Guarded<SlowMap<console_id, QStringList>> midi_onstart;
    Guarded<SlowMap<console_id, QStringList>> midi_onexit;
    // One switch per controller, stored with its mapping.
    Guarded<SlowMap<console_id, bool>> controller_switches;

    // While set, skin controls and controllers report what the user operates.
    std::atomic<bool> learn_mode{false};

    Guarded<QList<KeyboardShorcut>> keyboard_shortcuts;

    // The deck colours of the skin (GUI thread only); invalid until the skin
    // model sets them.
    QColor deck1_color;
    QColor deck2_color;

signals:
    // The values of a category (or one of the notices 14..19) changed.
    void settings_changed(dj::SettingsCategory_enum category);
    // A skin control was operated in learn mode.
    void control_learned(dj::UIActionEnum action, int channel, dj::control_value value);
    // A raw 24-bit controller message arrived in learn mode.
    void midi_control_learned(dj::console_id devID, qint32 message);
    // Enter the on-screen mapping edit mode; the data is not owned.
    void mapping_mode_changed(dj::MappingData* mapData);
    // The on-screen mapping edit mode ended; true when completed.
    void mapping_mode_finished(bool complete);
};

// Registers every payload type of the hub's signals and of its members for
// queued connections. The hub's constructor calls it; calling it again is
// harmless.
void registerSettingsHubMetaTypes();

extern app_settings global_settings;

} // namespace dj

Q_DECLARE_OPAQUE_POINTER(dj::MappingData*)
