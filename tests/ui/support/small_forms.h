#pragma once
// The eighteen small panel forms of the skin set up on the main form's
// containers, in the order of the live window, and a panel registry of their
// panels filled as the live window fills its own (the effect panels of deck 1,
// then deck 2's, the song information panels, the rhythm zones). For the form
// tests and the screenshot tool; header only, so that a tool needs no library
// of the tests.
//
//   Ui_resizable_skin main;
//   main.setupUi(&window);
//   orvane::test::views::SmallForms forms;
//   forms.setupOn(main);
//   orvane::test::views::PanelRegistry registry = forms.registry();
//   registry.apply("panel_sliders_A^panel_sliders_empty_A");  // as the window applies a panel report
#include "app/core/panel_expression.h"
#include "ui/elements/types/virtual_panel.h"
#include "ui_deck1_song_info_panel_widget.h"
#include "ui_deck2_song_info_panel_widget.h"
#include "ui_effect_assign_panel2_widget.h"
#include "ui_effect_assign_panel_widget.h"
#include "ui_effect_double_slider1_panel2_widget.h"
#include "ui_effect_double_slider1_panel_widget.h"
#include "ui_effect_double_slider2_panel2_widget.h"
#include "ui_effect_double_slider2_panel_widget.h"
#include "ui_effect_double_slider3_panel2_widget.h"
#include "ui_effect_double_slider3_panel_widget.h"
#include "ui_effect_double_slider4_panel2_widget.h"
#include "ui_effect_double_slider4_panel_widget.h"
#include "ui_macro_fx_button_panel_deck1_widget.h"
#include "ui_macro_fx_button_panel_deck2_widget.h"
#include "ui_macro_fx_panel_deck1_widget.h"
#include "ui_macro_fx_panel_deck2_widget.h"
#include "ui_resizable_skin.h"
#include "ui_rhythmzone_deck1.h"
#include "ui_rhythmzone_deck2.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <initializer_list>

namespace orvane::test::views {

// The three tables of the window's panel registry.
struct PanelRegistry {
    QHash<QString, QList<QWidget*>> widgets;  // by panel name
    QHash<int, QList<QString>> groups;        // panel names by group
    QStringList visible;                      // the names that count as shown

    void addWidgets(std::initializer_list<dj::Virtual_panel*> panels)
    {
        for (dj::Virtual_panel* panel : panels)
            widgets[panel->get_id()].append(panel);
    }
    void addVisible(std::initializer_list<dj::Virtual_panel*> panels)
    {
        for (dj::Virtual_panel* panel : panels)
            visible.append(panel->get_id());
    }
    void addGroup(std::initializer_list<dj::Virtual_panel*> panels)
    {
        for (dj::Virtual_panel* panel : panels)
            groups[panel->get_group_id()].append(panel->get_id());
    }
    // Evaluates a panel expression and shows and hides the widgets, as the
    // window does with the engine's panel report.
    void apply(const QString& expression) { visible = dj::operate_panels(visible, expression, widgets, groups, true); }
    // Enters a deck panel form's four panels as the live window does: the
    // deck, arranger, sampler and input panels by name and in their group,
    // the deck panel as shown.
    template <class DeckForm>
    void addDeckForm(const DeckForm& form)
    {
        addWidgets({form.deck, form.arranger, form.sampler, form.input});
        addVisible({form.deck});
        addGroup({form.deck, form.arranger, form.sampler, form.input});
    }
};

struct SmallForms {
    Ui_deck1_song_info_panel_widget song1;
    Ui_deck2_song_info_panel_widget song2;
    Ui_effect_double_slider1_panel_widget slider1A;
    Ui_effect_double_slider2_panel_widget slider2A;
    Ui_effect_double_slider3_panel_widget slider3A;
    Ui_effect_double_slider4_panel_widget slider4A;
    Ui_effect_assign_panel_widget assignA;
    Ui_macro_fx_panel_deck1_widget macroKnobA;
    Ui_macro_fx_button_panel_deck1_widget macroButtonA;
    Ui_rhythmzone_deck1 rhythm1;
    Ui_rhythmzone_deck2 rhythm2;
    Ui_effect_double_slider1_panel2_widget slider1B;
    Ui_effect_double_slider2_panel2_widget slider2B;
    Ui_effect_double_slider3_panel2_widget slider3B;
    Ui_effect_double_slider4_panel2_widget slider4B;
    Ui_effect_assign_panel2_widget assignB;
    Ui_macro_fx_panel_deck2_widget macroKnobB;
    Ui_macro_fx_button_panel_deck2_widget macroButtonB;

    // Sets every form up on its container of the main form: the song forms,
    // deck 1's effect forms, the rhythm zones, then deck 2's effect forms.
    void setupOn(Ui_resizable_skin& main)
    {
        song1.setupUi(main.deck1_song_info);
        song2.setupUi(main.deck2_song_info);
        slider1A.setupUi(main.double_slider1_frame);
        slider2A.setupUi(main.double_slider2_frame);
        slider3A.setupUi(main.double_slider3_frame);
        slider4A.setupUi(main.double_slider4_frame);
        assignA.setupUi(main.assign_frame_A);
        macroKnobA.setupUi(main.macro_fx_knob_frame);
        macroButtonA.setupUi(main.macro_fx_frame_deck1);
        rhythm1.setupUi(main.deck1_rhythm_zone);
        rhythm2.setupUi(main.deck2_rhythm_zone);
        slider1B.setupUi(main.double_slider1_frame2);
        slider2B.setupUi(main.double_slider2_frame2);
        slider3B.setupUi(main.double_slider3_frame2);
        slider4B.setupUi(main.double_slider4_frame2);
        assignB.setupUi(main.assign_frame_B);
        macroKnobB.setupUi(main.macro_fx_knob_frame2);
        macroButtonB.setupUi(main.macro_fx_frame_deck2);
    }

    // The registry of these forms' panels in the live window's order: per
    // deck the range-slider panels, then the macro panels; then the song
    // information panels and the rhythm zones of both decks.
    PanelRegistry registry() const
    {
        PanelRegistry r;
        registerEffects(r, slider1A, slider2A, slider3A, slider4A, assignA, macroKnobA, macroButtonA);
        registerEffects(r, slider1B, slider2B, slider3B, slider4B, assignB, macroKnobB, macroButtonB);
        registerPair(r, song1.song_info, song1.beatgrid_edit);
        registerPair(r, song2.song_info, song2.beatgrid_edit);
        registerPair(r, rhythm1.deck1_rhythm_panel, rhythm1.deck1_input_rhythm_panel);
        registerPair(r, rhythm2.deck2_rhythm_panel, rhythm2.deck2_input_rhythm_panel);
        return r;
    }

private:
    // One deck's effect panels: the four range-slider forms and the assign
    // form, then the macro knob and macro button forms.
    template <class S1, class S2, class S3, class S4, class Assign, class Knob, class Button>
    static void registerEffects(PanelRegistry& r, const S1& s1, const S2& s2, const S3& s3, const S4& s4,
                                const Assign& assign, const Knob& knob, const Button& button)
    {
        r.addWidgets({s1.panel1_empty, s1.panel1_slider, s2.panel1_empty, s2.panel1_slider, s3.panel1_empty,
                      s3.panel1_slider, s4.panel1_empty, s4.panel1_slider, assign.panel1_assign, assign.panel2_assign});
        r.addVisible({s1.panel1_empty, s2.panel1_empty, s3.panel1_empty, s4.panel1_empty, assign.panel1_assign});
        r.addGroup({s1.panel1_empty, s2.panel1_empty, s3.panel1_empty, s4.panel1_empty, s1.panel1_slider,
                    s2.panel1_slider, s3.panel1_slider, s4.panel1_slider, assign.panel1_assign, assign.panel2_assign});
        registerMacro(r, knob.macro_fx_disabled_panel, knob.macro_fx_enabled_panel, button.panel1_macrofx,
                      button.panel2_macrofx);
    }

    static void registerMacro(PanelRegistry& r, dj::Virtual_panel* knobDisabled, dj::Virtual_panel* knobEnabled,
                              dj::Virtual_panel* buttonFirst, dj::Virtual_panel* buttonSecond)
    {
        r.addWidgets({knobDisabled, knobEnabled, buttonFirst, buttonSecond});
        r.addVisible({knobDisabled, buttonFirst});
        r.addGroup({knobDisabled, knobEnabled, buttonFirst, buttonSecond});
    }

    // A pair of panels of which the first is listed as shown.
    static void registerPair(PanelRegistry& r, dj::Virtual_panel* shown, dj::Virtual_panel* other)
    {
        r.addWidgets({shown, other});
        r.addVisible({shown});
        r.addGroup({shown, other});
    }
};

}  // namespace orvane::test::views
