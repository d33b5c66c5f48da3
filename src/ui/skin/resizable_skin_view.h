#pragma once
// The live main window, "resizable_skin", titled "ORVANE 40": the one window
// the user plays from. It builds the main form on itself, sets the two deck
// panel forms and the eighteen small panel forms up on the main form's
// containers, enters every switchable panel into the base's panel registry,
// hands the beat strips to the two playback rhythm views and fills the status
// bar (the progress bar with the alert line over it on the left, the track
// count and duration on the right).
//
// It handles three things itself: the engine's browser-extension report
// (property 103, never passed on to the views) hides the deck row and a
// second one brings it back; a show from the program (not one from the
// window system) asks the engine to re-send its state (refresh_ui); every
// resize is announced with send_resize_event, which the width-dependent
// containers follow.
//
// It is built hidden; whoever builds it places and shows it. While it lives
// it is the settings store's main window (see GUIView).
#include "ui/elements/gui_view.h"

#include <memory>

class Ui_resizable_skin;
class Ui_deck1_panel_widget;
class Ui_deck2_panel_widget;
class Ui_deck1_song_info_panel_widget;
class Ui_deck2_song_info_panel_widget;
class Ui_effect_double_slider1_panel_widget;
class Ui_effect_double_slider2_panel_widget;
class Ui_effect_double_slider3_panel_widget;
class Ui_effect_double_slider4_panel_widget;
class Ui_effect_assign_panel_widget;
class Ui_macro_fx_panel_deck1_widget;
class Ui_macro_fx_button_panel_deck1_widget;
class Ui_effect_double_slider1_panel2_widget;
class Ui_effect_double_slider2_panel2_widget;
class Ui_effect_double_slider3_panel2_widget;
class Ui_effect_double_slider4_panel2_widget;
class Ui_effect_assign_panel2_widget;
class Ui_macro_fx_panel_deck2_widget;
class Ui_macro_fx_button_panel_deck2_widget;
class Ui_rhythmzone_deck1;
class Ui_rhythmzone_deck2;

namespace dj::view {

class resizable_skin_view : public GUIView {
    Q_OBJECT
public:
    explicit resizable_skin_view(QWidget* parent);
    ~resizable_skin_view() override;

    // Hides the deck panels and caps the deck row at the mixer column's
    // header when the browser is not extended; otherwise shows them again,
    // the row capped at the mixer column's height of the moment it was
    // extended.
    void extend_browser();
    bool browserExtended() const { return m_browserExtended; }

    // The forms, for the tests and the screenshot tool.
    const Ui_resizable_skin& mainForm() const { return *m_main; }
    const Ui_deck1_panel_widget& deck1Form() const { return *m_deck1; }
    const Ui_deck2_panel_widget& deck2Form() const { return *m_deck2; }
    const Ui_rhythmzone_deck1& rhythmZone1() const { return *m_rhythm1; }
    const Ui_rhythmzone_deck2& rhythmZone2() const { return *m_rhythm2; }

signals:
    void send_resize_event(int width, int height);

public slots:
    void received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setupForms();
    void registerEffectPanels();
    void registerDeckPanels();
    void attachBeatStrips();
    void paintBackgroundBlack();
    void fillStatusBar();

    std::unique_ptr<Ui_resizable_skin> m_main;
    std::unique_ptr<Ui_deck1_panel_widget> m_deck1;
    std::unique_ptr<Ui_deck2_panel_widget> m_deck2;
    std::unique_ptr<Ui_deck1_song_info_panel_widget> m_song1;
    std::unique_ptr<Ui_deck2_song_info_panel_widget> m_song2;
    std::unique_ptr<Ui_effect_double_slider1_panel_widget> m_slider1A;
    std::unique_ptr<Ui_effect_double_slider2_panel_widget> m_slider2A;
    std::unique_ptr<Ui_effect_double_slider3_panel_widget> m_slider3A;
    std::unique_ptr<Ui_effect_double_slider4_panel_widget> m_slider4A;
    std::unique_ptr<Ui_effect_assign_panel_widget> m_assignA;
    std::unique_ptr<Ui_macro_fx_panel_deck1_widget> m_macroKnobA;
    std::unique_ptr<Ui_macro_fx_button_panel_deck1_widget> m_macroButtonA;
    std::unique_ptr<Ui_effect_double_slider1_panel2_widget> m_slider1B;
    std::unique_ptr<Ui_effect_double_slider2_panel2_widget> m_slider2B;
    std::unique_ptr<Ui_effect_double_slider3_panel2_widget> m_slider3B;
    std::unique_ptr<Ui_effect_double_slider4_panel2_widget> m_slider4B;
    std::unique_ptr<Ui_effect_assign_panel2_widget> m_assignB;
    std::unique_ptr<Ui_macro_fx_panel_deck2_widget> m_macroKnobB;
    std::unique_ptr<Ui_macro_fx_button_panel_deck2_widget> m_macroButtonB;
    std::unique_ptr<Ui_rhythmzone_deck1> m_rhythm1;
    std::unique_ptr<Ui_rhythmzone_deck2> m_rhythm2;
    int m_rememberedHeight = 0;
    bool m_browserExtended = false;
};

}  // namespace dj::view
