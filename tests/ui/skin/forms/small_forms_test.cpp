// The eighteen small panel forms on the main form's containers: each tree
// against its fixture, what an unnamed container becomes, the panels shown at
// start, the panel switches of the effect, song and macro panels, drops on the
// playback panels and the clicks of the song switch and the zoom buttons.
#include "ui/browser/explorer_tree_view.h"
#include "ui/skin/elements/skin_fonts.h"
#include "ui/support/skin_test_window.h"
#include "ui/support/small_forms.h"
#include "ui/support/widget_tree_dump.h"

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

namespace {

using orvane::test::views::BenchEngine;
using orvane::test::views::PanelRegistry;
using orvane::test::views::SkinTestWindow;
using orvane::test::views::SmallForms;

QString fixture(const char* form)
{
    // Arg fills %1 with the form name, giving the tree fixture path for that form.
    return QStringLiteral(ORVANE_FORM_TREES "/%1.tree").arg(QString::fromLatin1(form));
}

// Unlike the main form's test, this fixture builds its own engine and window and puts the small
// forms on the main form's containers.
class SmallFormsTest : public ::testing::Test {
protected:
    SmallFormsTest()
    {
        // Called first, before any widget of either form exists.
        dj::view::install_skin_font_substitutes();
        // The engine is connected before the forms are built, so it is already linked to the
        // window during setup.
        engine.connect(&window);
        main.setupUi(&window);
        // Each small form is placed on its container of the main form; the tree test below checks
        // those pairings.
        forms.setupOn(main);
        // The result is thrown away; the drop test later expects exactly one load per read, which
        // relies on a read returning only the commands since the previous read.
        engine.commands();
        window.sent.clear();
        window.received.clear();
    }

    // Shows the window and lets its layouts settle. The browser's source tree
    // loads its first source into the table a moment after the show; that load
    // and its notices to the window are over before a test starts clicking, and
    // what the window received until then is forgotten.
    void showSettled()
    {
        window.show();
        // An ASSERT in a helper returns only from the helper, so a test that calls it keeps
        // running after a failure here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
        for (auto* tree : window.findChildren<dj::view::ExplorerTreeView*>())
            ASSERT_TRUE(QTest::qWaitFor([tree] { return !tree->updateTimer()->isActive(); }, 120000));
        settle();
        window.received.clear();
    }
    // Shows the window, then applies each panel expression to a registry of
    // the forms' panels, as the window applies the engine's panel reports.
    PanelRegistry showAndSwitch(std::initializer_list<const char*> expressions)
    {
        showSettled();
        // Expressions are applied in the order given, and the events settle only once, after the
        // last one.
        PanelRegistry registry = forms.registry();
        for (const char* expression : expressions)
            registry.apply(QString::fromLatin1(expression));
        settle();
        return registry;
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        // Qt events are processed first and the engine settles after them, so work the widgets
        // queued during those rounds reaches the engine.
        engine.settle();
    }

    // Members are built in the order declared and destroyed in reverse, so the engine exists
    // before the window and is destroyed after it.
    BenchEngine engine;
    SkinTestWindow window;
    Ui_resizable_skin main;
    SmallForms forms;
};

TEST_F(SmallFormsTest, EveryFormOnItsContainerMatchesItsTree)
{
    const struct {
        const char* form;
        QWidget* container;
    } cases[] = {
        {"deck1_song_info_panel_widget", main.deck1_song_info},
        {"deck2_song_info_panel_widget", main.deck2_song_info},
        {"effect_double_slider1_panel_widget", main.double_slider1_frame},
        {"effect_double_slider2_panel_widget", main.double_slider2_frame},
        {"effect_double_slider3_panel_widget", main.double_slider3_frame},
        {"effect_double_slider4_panel_widget", main.double_slider4_frame},
        {"effect_assign_panel_widget", main.assign_frame_A},
        {"macro_fx_panel_deck1_widget", main.macro_fx_knob_frame},
        {"macro_fx_button_panel_deck1_widget", main.macro_fx_frame_deck1},
        {"rhythmzone_deck1", main.deck1_rhythm_zone},
        {"rhythmzone_deck2", main.deck2_rhythm_zone},
        {"effect_double_slider1_panel2_widget", main.double_slider1_frame2},
        {"effect_double_slider2_panel2_widget", main.double_slider2_frame2},
        {"effect_double_slider3_panel2_widget", main.double_slider3_frame2},
        {"effect_double_slider4_panel2_widget", main.double_slider4_frame2},
        {"effect_assign_panel2_widget", main.assign_frame_B},
        {"macro_fx_panel_deck2_widget", main.macro_fx_knob_frame2},
        {"macro_fx_button_panel_deck2_widget", main.macro_fx_frame_deck2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_TRUE(orvane::test::views::treeMatchesFixture(c.container, fixture(c.form)));
        // setupUi gives each container the title "Form".
        EXPECT_EQ(c.container->windowTitle(), QStringLiteral("Form"));
    }
}

// What a form makes of a plain container without a name.
struct Unnamed {
    const char* form;
    // Builds one small form onto the given container.
    std::function<void(QWidget*)> setup;
    QSize size;
    QSize minimum;
    QSize maximum;
    QSizePolicy::Policy horizontal;
    QSizePolicy::Policy vertical;
    // True expects Qt::NoContextMenu; false expects the default policy.
    bool noContextMenu;
    QStringList buttons;  // those that read "PushButton", in creation order
};

// The Ui object lives only inside the lambda; the widgets it creates stay behind as children of
// the container after it goes away.
template <class Form>
std::function<void(QWidget*)> setUp()
{
    return [](QWidget* container) {
        Form form;
        form.setupUi(container);
    };
}

TEST_F(SmallFormsTest, AnUnnamedContainerTakesTheFormsNameAndConstraints)
{
    // QWIDGETSIZE_MAX is Qt's default maximum size, so kBig in a maximum means no limit in that
    // dimension.
    constexpr int kBig = QWIDGETSIZE_MAX;
    const QStringList song = {"pushButton_9", "pushButton_2",  "pushButton_3", "pushButton",
                              "pushButton_5", "pushButton_6",  "pushButton_7", "pushButton_8",
                              "pushButton_4", "pushButton_11", "pushButton_10"};
    const QStringList assign = {"pushButton_18", "pushButton_19"};
    const QStringList macro = {"enable_macro_fx_knob_button", "disable_macro_fx_knob_button"};
    using P = QSizePolicy;
    // The slider, assign and macro button panels share these sizes; the assign panels differ only
    // in a width of 94.
    const QSize slider(97, 8), sliderMin(36, 8), sliderMax(kBig, 16);
    // clang-format off
    const Unnamed cases[] = {
        {"deck1_song_info_panel_widget", setUp<Ui_deck1_song_info_panel_widget>(), {887, 48}, {0, 48}, {kBig, 48}, P::Expanding, P::Fixed, false, song},
        {"deck2_song_info_panel_widget", setUp<Ui_deck2_song_info_panel_widget>(), {887, 48}, {0, 48}, {kBig, 48}, P::Expanding, P::Fixed, false, song},
        {"effect_double_slider1_panel_widget", setUp<Ui_effect_double_slider1_panel_widget>(), slider, sliderMin, sliderMax, P::Expanding, P::Fixed, true, {}},
        {"effect_double_slider2_panel_widget", setUp<Ui_effect_double_slider2_panel_widget>(), slider, sliderMin, sliderMax, P::Expanding, P::Fixed, true, {}},
        {"effect_double_slider3_panel_widget", setUp<Ui_effect_double_slider3_panel_widget>(), slider, sliderMin, sliderMax, P::Expanding, P::Fixed, true, {}},
        {"effect_double_slider4_panel_widget", setUp<Ui_effect_double_slider4_panel_widget>(), slider, sliderMin, sliderMax, P::Expanding, P::Fixed, true, {}},
        {"effect_double_slider1_panel2_widget", setUp<Ui_effect_double_slider1_panel2_widget>(), slider, sliderMin, sliderMax, P::Expanding, P::Fixed, true, {}},
        {"effect_double_slider2_panel2_widget", setUp<Ui_effect_double_slider2_panel2_widget>(), slider, sliderMin, sliderMax, P::Expanding, P::Fixed, true, {}},
        {"effect_double_slider3_panel2_widget", setUp<Ui_effect_double_slider3_panel2_widget>(), slider, sliderMin, sliderMax, P::Expanding, P::Fixed, true, {}},
        {"effect_double_slider4_panel2_widget", setUp<Ui_effect_double_slider4_panel2_widget>(), slider, sliderMin, sliderMax, P::Expanding, P::Fixed, true, {}},
        {"effect_assign_panel_widget", setUp<Ui_effect_assign_panel_widget>(), {94, 8}, sliderMin, sliderMax, P::Expanding, P::Fixed, true, assign},
        {"effect_assign_panel2_widget", setUp<Ui_effect_assign_panel2_widget>(), {94, 8}, sliderMin, sliderMax, P::Expanding, P::Fixed, true, assign},
        // No policy of its own: a plain widget's Preferred/Preferred stays.
        {"macro_fx_panel_deck1_widget", setUp<Ui_macro_fx_panel_deck1_widget>(), {100, 47}, {0, 47}, {kBig, 47}, P::Preferred, P::Preferred, false, {}},
        {"macro_fx_panel_deck2_widget", setUp<Ui_macro_fx_panel_deck2_widget>(), {100, 47}, {0, 47}, {kBig, 47}, P::Preferred, P::Preferred, false, {}},
        {"macro_fx_button_panel_deck1_widget", setUp<Ui_macro_fx_button_panel_deck1_widget>(), slider, sliderMin, sliderMax, P::Expanding, P::Fixed, true, macro},
        {"macro_fx_button_panel_deck2_widget", setUp<Ui_macro_fx_button_panel_deck2_widget>(), slider, sliderMin, sliderMax, P::Expanding, P::Fixed, true, macro},
        {"rhythmzone_deck1", setUp<Ui_rhythmzone_deck1>(), {978, 66}, {0, 66}, {kBig, 66}, P::Expanding, P::Fixed, false, {"pushButton_15", "pushButton_14", "pushButton_16", "pushButton_17"}},
        // No minimum or maximum of its own.
        {"rhythmzone_deck2", setUp<Ui_rhythmzone_deck2>(), {979, 66}, {0, 0}, {kBig, kBig}, P::Expanding, P::Preferred, false, {"pushButton_18", "pushButton_19", "pushButton_16", "pushButton_17"}},
    };
    // clang-format on
    for (const Unnamed& c : cases) {
        SCOPED_TRACE(c.form);
        // Each case gets a fresh plain container with no name, parented to the window and deleted
        // at the end of the case, so no case sees another's widgets.
        auto* container = new QWidget(&window);
        c.setup(container);
        // Given an unnamed container, setupUi names it after the form.
        EXPECT_EQ(container->objectName(), QString::fromLatin1(c.form));
        EXPECT_EQ(container->size(), c.size);
        EXPECT_EQ(container->minimumSize(), c.minimum);
        EXPECT_EQ(container->maximumSize(), c.maximum);
        EXPECT_EQ(container->sizePolicy().horizontalPolicy(), c.horizontal);
        EXPECT_EQ(container->sizePolicy().verticalPolicy(), c.vertical);
        EXPECT_EQ(container->contextMenuPolicy(), c.noContextMenu ? Qt::NoContextMenu : Qt::DefaultContextMenu);
        EXPECT_EQ(container->windowTitle(), QStringLiteral("Form"));
        QStringList named;
        // Buttons other than the listed ones must have empty text.
        for (QAbstractButton* button : container->findChildren<QAbstractButton*>()) {
            if (button->text() == QStringLiteral("PushButton"))
                named << button->objectName();
            else
                EXPECT_TRUE(button->text().isEmpty()) << button->objectName().toStdString();
        }
        // QStringList equality compares order too, so the buttons must appear in the listed order.
        EXPECT_EQ(named, c.buttons);
        delete container;
    }
}

// The panel widgets of one deck that the start state and the switches show
// or hide, by the part of the deck's strip they belong to.
struct DeckPanels {
    QWidget* songInfo;
    QWidget* beatgridEdit;
    // Five entries, so the "empty" part of the visibility text has five flags.
    std::vector<QWidget*> emptySliderPanels;  // the four empty panels and the first "Assign" switch's
    std::vector<QWidget*> rangeSliders;       // the four range sliders
    // The assign form's two switches; at start only the first is shown.
    QWidget* firstAssign;
    QWidget* secondAssign;
    // The macro knob and the picture that replaces it.
    QWidget* macroKnob;
    QWidget* macroPicture;
    QWidget* firstMacroSwitch;          // in the panel shown at start
    QWidget* secondMacroSwitch;         // in the panel hidden at start
    std::vector<QWidget*> editButtons;  // the nine edit buttons and the editable BPM
    // The playback panel of the deck's rhythm form and its input panel, hidden at start.
    QWidget* playback;
    QWidget* input;
};

// The panels of one deck from its forms; the macro switches are given in
// the order "shown at start", "hidden at start".
template <class Song, class S1, class S2, class S3, class S4, class Assign, class Knob>
DeckPanels deckPanels(const Song& song, const S1& s1, const S2& s2, const S3& s3, const S4& s4, const Assign& assign,
                      const Knob& knob, QWidget* firstMacroSwitch, QWidget* secondMacroSwitch, QWidget* playback,
                      QWidget* input)
{
    // The fields are filled in declaration order, and each vector's order fixes the order of its
    // flags in the visibility text.
    return {song.song_info,
            song.beatgrid_edit,
            {s1.panel1_empty, s2.panel1_empty, s3.panel1_empty, s4.panel1_empty, assign.panel1_assign},
            {s1.effect1_double_slider, s2.effect1_double_slider, s3.effect1_double_slider, s4.effect1_double_slider},
            assign.pushButton_18,
            assign.pushButton_19,
            knob.macro_fx_knob,
            knob.macro_fx_disabled_image,
            firstMacroSwitch,
            secondMacroSwitch,
            {song.pushButton_2, song.pushButton_3, song.pushButton, song.pushButton_5, song.pushButton_6,
             song.pushButton_7, song.pushButton_8, song.pushButton_4, song.pushButton_11, song.widget_2},
            playback,
            input};
}

DeckPanels deck1(const SmallForms& f)
{
    // Deck 1 passes its enable button as the switch shown at start and its disable button as the
    // hidden one.
    return deckPanels(f.song1, f.slider1A, f.slider2A, f.slider3A, f.slider4A, f.assignA, f.macroKnobA,
                      f.macroButtonA.enable_macro_fx_knob_button, f.macroButtonA.disable_macro_fx_knob_button,
                      f.rhythm1.deck1_rhythm_panel, f.rhythm1.deck1_input_rhythm_panel);
}

DeckPanels deck2(const SmallForms& f)
{
    // Deck 2's button form holds its panels the other way round.
    return deckPanels(f.song2, f.slider1B, f.slider2B, f.slider3B, f.slider4B, f.assignB, f.macroKnobB,
                      f.macroButtonB.disable_macro_fx_knob_button, f.macroButtonB.enable_macro_fx_knob_button,
                      f.rhythm2.deck2_rhythm_panel, f.rhythm2.deck2_input_rhythm_panel);
}

// The visibility of every listed widget, in one text, so that a failure
// shows the whole state.
QString visibility(const DeckPanels& d)
{
    // Each part reads "name=flags"; for the four range sliders at start it is "sliders=0000".
    QStringList parts;
    // One character per widget, in vector order: 1 if isVisible() is true, otherwise 0.
    auto add = [&parts](const char* what, const std::vector<QWidget*>& widgets) {
        QString flags;
        for (QWidget* w : widgets)
            flags += w->isVisible() ? QLatin1Char('1') : QLatin1Char('0');
        parts << QStringLiteral("%1=%2").arg(QLatin1String(what), flags);
    };
    add("song", {d.songInfo});
    add("edit", {d.beatgridEdit});
    add("empty", d.emptySliderPanels);
    add("sliders", d.rangeSliders);
    add("assign", {d.firstAssign, d.secondAssign});
    add("knob", {d.macroKnob});
    add("picture", {d.macroPicture});
    add("macroSwitch", {d.firstMacroSwitch, d.secondMacroSwitch});
    add("editButtons", d.editButtons);
    add("playback", {d.playback});
    add("input", {d.input});
    return parts.join(QLatin1Char(' '));
}

// Both decks start from this state: the song information, all five empty panels, the first assign
// switch, the macro picture, the first macro switch and the playback panel shown; the others
// hidden.
const QString kStart = QStringLiteral(
    "song=1 edit=0 empty=11111 sliders=0000 assign=10 knob=0 picture=1 macroSwitch=10 editButtons=0000000000 "
    "playback=1 input=0");

TEST_F(SmallFormsTest, AtStartEachDeckShowsItsInformationEmptySlidersMacroPictureAndPlayback)
{
    showSettled();
    EXPECT_EQ(visibility(deck1(forms)), kStart);
    EXPECT_EQ(visibility(deck2(forms)), kStart);
    // The registry lists what each element is registered as, not what it
    // shows: deck 1's macro button form lists its hidden knob panel first.
    const QString emptyA = QStringLiteral("panel_sliders_empty_A");
    const QString emptyB = QStringLiteral("panel_sliders_empty_B");
    // The list has 18 entries in registration order: five of emptyA, two A macro names, five of
    // emptyB, two of panel_macro_fx1_B, then the two track infos and the two output rhythm panels.
    EXPECT_EQ(forms.registry().visible,
              QStringList({emptyA, emptyA, emptyA, emptyA, emptyA, "panel_macro_fx1_A", "panel_macro_fx2_A", emptyB,
                           emptyB, emptyB, emptyB, emptyB, "panel_macro_fx1_B", "panel_macro_fx1_B", "track_info_A",
                           "track_info_B", "panel_output_rhythm_A", "panel_output_rhythm_B"}));
    // The visible panels take the room: the strip's one panel the whole width.
    EXPECT_EQ(forms.song1.song_info->width(), main.deck1_song_info->width());
    EXPECT_EQ(forms.rhythm1.deck1_rhythm_panel->width(), main.deck1_rhythm_zone->width());
}

TEST_F(SmallFormsTest, AssignShowsTheFourRangeSlidersOfItsDeckAndAgainRestoresTheStart)
{
    // Applying the expression hides the empty A panels and shows the four A range sliders with the
    // second switch; deck 2 is untouched because the expression names only A panels.
    PanelRegistry registry = showAndSwitch({"panel_sliders_A^panel_sliders_empty_A"});
    EXPECT_EQ(visibility(deck1(forms)),
              QStringLiteral("song=1 edit=0 empty=00000 sliders=1111 assign=01 knob=0 picture=1 macroSwitch=10 "
                             "editButtons=0000000000 playback=1 input=0"));
    EXPECT_EQ(visibility(deck2(forms)), kStart);
    // Five widgets are registered under panel_sliders_A.
    EXPECT_EQ(registry.widgets.value(QStringLiteral("panel_sliders_A")).size(), 5);

    // The same expression applied a second time must bring deck 1 back exactly to the start state.
    registry.apply(QStringLiteral("panel_sliders_A^panel_sliders_empty_A"));
    settle();
    EXPECT_EQ(visibility(deck1(forms)), kStart);
    EXPECT_EQ(visibility(deck2(forms)), kStart);
}

TEST_F(SmallFormsTest, TheSongSwitchOfDeckTwoShowsItsBeatGridEditing)
{
    // The song information hides, and the beat grid editing with its nine buttons and editable BPM
    // shows, on deck 2 only.
    showAndSwitch({"edit_bpm_B^track_info_B"});
    EXPECT_EQ(visibility(deck2(forms)),
              QStringLiteral("song=0 edit=1 empty=11111 sliders=0000 assign=10 knob=0 picture=1 macroSwitch=10 "
                             "editButtons=1111111111 playback=1 input=0"));
    EXPECT_EQ(visibility(deck1(forms)), kStart);
    EXPECT_EQ(forms.song2.beatgrid_edit->width(), main.deck2_song_info->width());
}

TEST_F(SmallFormsTest, TheMacroSwitchSwapsKnobAndPictureAndBothDecksShowTheSameStrip)
{
    showAndSwitch({"panel_macro_fx1_A^panel_macro_fx2_A", "panel_macro_fx1_B^panel_macro_fx2_B"});
    const QString swapped = QStringLiteral(
        "song=1 edit=0 empty=11111 sliders=0000 assign=10 knob=1 picture=0 macroSwitch=01 editButtons=0000000000 "
        "playback=1 input=0");
    EXPECT_EQ(visibility(deck1(forms)), swapped);
    EXPECT_EQ(visibility(deck2(forms)), swapped);
    // Deck 1 shows its second panel, deck 2 its first: the same switch (the
    // picture of the panel hidden at start) at the same place.
    QWidget* shown1 = forms.macroButtonA.panel1_macrofx;
    QWidget* shown2 = forms.macroButtonB.panel2_macrofx;
    EXPECT_EQ(shown1->geometry(), shown2->geometry());
    // Checks the switch classes: deck 1's disable button and deck 2's enable button, the
    // hidden-at-start switch of each deck.
    EXPECT_TRUE(
        dynamic_cast<dj::view::change_efect_macro_fx_panel_deck1_2*>(forms.macroButtonA.disable_macro_fx_knob_button));
    EXPECT_TRUE(
        dynamic_cast<dj::view::change_efect_macro_fx_panel_deck2_2*>(forms.macroButtonB.enable_macro_fx_knob_button));
}

TEST_F(SmallFormsTest, AFileDroppedOnAPlaybackPanelLoadsOntoItsDeck)
{
    // The temporary directory and the file in it are removed when dir is destroyed at the end of
    // the test.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("track.wav"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds 64 zero bytes; the checks below look only at the load command's channel and
    // at its text, which must be this path.
    file.write(QByteArray(64, '\0'));
    file.close();
    showSettled();

    const struct {
        QWidget* zone;
        int channel;
    } cases[] = {{forms.rhythm1.deck1_rythm_widget, 1}, {forms.rhythm2.deck2_rhythm_widget, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        // A new MIME object per case carries the file's URL.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        EXPECT_TRUE(orvane::test::views::dragAndDrop(c.zone, &data, c.zone->rect().center()));
        // The engine settles before its commands are read.
        engine.settle();
        const auto loads = engine.commands(dj::ACTION_load);
        // The second case also expects exactly one load, which relies on each read returning only
        // the commands since the previous one.
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_EQ(loads[0].channel, c.channel);
        EXPECT_EQ(loads[0].value.text, path);
    }
}

TEST_F(SmallFormsTest, TheSongSwitchSendsItsPanelsAtTheRelease)
{
    showSettled();
    QWidget* button = forms.song1.pushButton_9;
    // The press alone must not send a show_panel action to the window.
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    for (const auto& r : window.received)
        EXPECT_NE(r.action, dj::ACTION_show_panel);
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    // Despite its name, this refers to the window's received list.
    const auto& sent = window.received;
    // Only one message, because showSettled cleared the list and the release is the only action
    // since then.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, dj::ACTION_show_panel);
    EXPECT_EQ(sent[0].channel, 1);
    // The value has the same "shown^hidden" form as the expressions applied to the registry in the
    // switch tests.
    EXPECT_EQ(sent[0].value.text, QStringLiteral("edit_bpm_A^track_info_A"));
}

TEST_F(SmallFormsTest, ThePlaybackZoomInButtonZoomsDeckOne)
{
    showSettled();
    QWidget* zoomIn = forms.rhythm1.pushButton_16;
    QTest::mouseClick(zoomIn, Qt::LeftButton, {}, zoomIn->rect().center());
    const auto& sent = window.received;
    ASSERT_FALSE(sent.empty());
    const auto& first = sent.front();
    EXPECT_EQ(first.action, dj::ACTION_zoom);
    EXPECT_EQ(first.channel, 1);
    // The zoom-in button is expected to send a decrement of 500 on channel 1.
    EXPECT_EQ(first.value.kind, dj::VALUE_decrement);
    EXPECT_EQ(first.value.value, 500.0);
}

}  // namespace
