#include "ui/skin/resizable_skin_view.h"

#include "ui/elements/types/virtual_panel.h"
#include "ui/skin/elements/skin_fonts.h"
#include "ui/skin/elements/skin_textzone_leaves.h"
#include "ui/skin/elements/skin_visual_leaves.h"
#include "ui_deck1_panel_widget.h"
#include "ui_deck1_song_info_panel_widget.h"
#include "ui_deck2_panel_widget.h"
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

#include <QtCore/QDebug>
#include <QtGui/QPalette>
#include <QtGui/QResizeEvent>
#include <QtGui/QScreen>
#include <QtGui/QShowEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStatusBar>

#include <initializer_list>

namespace dj::view {

namespace {

// The deck row's width cap while the browser is extended or restored.
constexpr int kDeckRowMaximumWidth = 62000;
// The mixer column's header height, all that stays of the deck row while the
// browser is extended.
constexpr int kExtendedRowHeight = 209;

using Panels = std::initializer_list<Virtual_panel*>;

// The three appends of the panel registry, each over the panels in order.
struct Registry {
    QHash<QString, QList<QWidget*>>& widgets;
    QHash<int, QList<QString>>& groups;
    QStringList& visible;

    void addWidgets(Panels panels)
    {
        for (Virtual_panel* panel : panels)
            widgets[panel->get_id()].append(panel);
    }
    void addVisible(Panels panels)
    {
        for (Virtual_panel* panel : panels)
            visible.append(panel->get_id());
    }
    void addGroup(Panels panels)
    {
        for (Virtual_panel* panel : panels)
            groups[panel->get_group_id()].append(panel->get_id());
    }
    // Panels that the registry lists in the same order everywhere, the
    // first of which counts as shown.
    void addSet(Panels panels)
    {
        addWidgets(panels);
        addVisible({*panels.begin()});
        addGroup(panels);
    }
};

// One deck's effect panels: the four range-slider forms and the assign form,
// then the macro knob form and the macro button form.
template <class S1, class S2, class S3, class S4, class Assign, class Knob, class Button>
void registerDeckEffects(Registry& r, const S1& s1, const S2& s2, const S3& s3, const S4& s4, const Assign& assign,
                         const Knob& knob, const Button& button)
{
    r.addWidgets({s1.panel1_empty, s1.panel1_slider, s2.panel1_empty, s2.panel1_slider, s3.panel1_empty,
                  s3.panel1_slider, s4.panel1_empty, s4.panel1_slider, assign.panel1_assign, assign.panel2_assign});
    r.addVisible({s1.panel1_empty, s2.panel1_empty, s3.panel1_empty, s4.panel1_empty, assign.panel1_assign});
    r.addGroup({s1.panel1_empty, s2.panel1_empty, s3.panel1_empty, s4.panel1_empty, s1.panel1_slider, s2.panel1_slider,
                s3.panel1_slider, s4.panel1_slider, assign.panel1_assign, assign.panel2_assign});
    const Panels macro = {knob.macro_fx_disabled_panel, knob.macro_fx_enabled_panel, button.panel1_macrofx,
                          button.panel2_macrofx};
    r.addWidgets(macro);
    r.addVisible({knob.macro_fx_disabled_panel, button.panel1_macrofx});
    r.addGroup(macro);
}

}  // namespace

resizable_skin_view::resizable_skin_view(QWidget* parent)
    : GUIView(parent), m_main(std::make_unique<Ui_resizable_skin>()),
      m_deck1(std::make_unique<Ui_deck1_panel_widget>()), m_deck2(std::make_unique<Ui_deck2_panel_widget>()),
      m_song1(std::make_unique<Ui_deck1_song_info_panel_widget>()),
      m_song2(std::make_unique<Ui_deck2_song_info_panel_widget>()),
      m_slider1A(std::make_unique<Ui_effect_double_slider1_panel_widget>()),
      m_slider2A(std::make_unique<Ui_effect_double_slider2_panel_widget>()),
      m_slider3A(std::make_unique<Ui_effect_double_slider3_panel_widget>()),
      m_slider4A(std::make_unique<Ui_effect_double_slider4_panel_widget>()),
      m_assignA(std::make_unique<Ui_effect_assign_panel_widget>()),
      m_macroKnobA(std::make_unique<Ui_macro_fx_panel_deck1_widget>()),
      m_macroButtonA(std::make_unique<Ui_macro_fx_button_panel_deck1_widget>()),
      m_slider1B(std::make_unique<Ui_effect_double_slider1_panel2_widget>()),
      m_slider2B(std::make_unique<Ui_effect_double_slider2_panel2_widget>()),
      m_slider3B(std::make_unique<Ui_effect_double_slider3_panel2_widget>()),
      m_slider4B(std::make_unique<Ui_effect_double_slider4_panel2_widget>()),
      m_assignB(std::make_unique<Ui_effect_assign_panel2_widget>()),
      m_macroKnobB(std::make_unique<Ui_macro_fx_panel_deck2_widget>()),
      m_macroButtonB(std::make_unique<Ui_macro_fx_button_panel_deck2_widget>()),
      m_rhythm1(std::make_unique<Ui_rhythmzone_deck1>()), m_rhythm2(std::make_unique<Ui_rhythmzone_deck2>())
{
    install_skin_font_substitutes();
    // Names the window "resizable_skin" before any element looks for it.
    m_main->setupUi(this);
    // The window always starts from its own default list, whatever was stored.
    m_visiblePanels.clear();
    setupForms();
    registerDeckPanels();
    attachBeatStrips();
    paintBackgroundBlack();
    fillStatusBar();
    // This platform's window buttons.
    m_main->mac_tool_box->show();
    m_main->windows_tool_box->hide();
    setWindowTitle(QStringLiteral("ORVANE 40"));
    if (const QScreen* own = screen())
        setGeometry(own->availableGeometry());
}

resizable_skin_view::~resizable_skin_view() = default;

// The deck forms, the song information strips, deck 1's effect forms and the
// rhythm zones; deck 1's effect panels are registered before deck 2's effect
// forms are set up.
void resizable_skin_view::setupForms()
{
    Ui_resizable_skin& main = *m_main;
    m_deck1->setupUi(main.Deck1_subwidget);
    m_deck2->setupUi(main.Deck2_subwidget);
    m_song1->setupUi(main.deck1_song_info);
    m_song2->setupUi(main.deck2_song_info);
    m_slider1A->setupUi(main.double_slider1_frame);
    m_slider2A->setupUi(main.double_slider2_frame);
    m_slider3A->setupUi(main.double_slider3_frame);
    m_slider4A->setupUi(main.double_slider4_frame);
    m_assignA->setupUi(main.assign_frame_A);
    m_macroKnobA->setupUi(main.macro_fx_knob_frame);
    m_macroButtonA->setupUi(main.macro_fx_frame_deck1);
    m_rhythm1->setupUi(main.deck1_rhythm_zone);
    m_rhythm2->setupUi(main.deck2_rhythm_zone);

    Registry registry{m_panels, m_panelGroups, m_visiblePanels};
    registerDeckEffects(registry, *m_slider1A, *m_slider2A, *m_slider3A, *m_slider4A, *m_assignA, *m_macroKnobA,
                        *m_macroButtonA);

    m_slider1B->setupUi(main.double_slider1_frame2);
    m_slider2B->setupUi(main.double_slider2_frame2);
    m_slider3B->setupUi(main.double_slider3_frame2);
    m_slider4B->setupUi(main.double_slider4_frame2);
    m_assignB->setupUi(main.assign_frame_B);
    m_macroKnobB->setupUi(main.macro_fx_knob_frame2);
    m_macroButtonB->setupUi(main.macro_fx_frame_deck2);
    registerDeckEffects(registry, *m_slider1B, *m_slider2B, *m_slider3B, *m_slider4B, *m_assignB, *m_macroKnobB,
                        *m_macroButtonB);
}

// The four switchable panels of each deck, the song information panels, the
// rhythm zones' output and input panels, and the decks' record panels, which
// show and hide with the rhythm zones' input panels.
void resizable_skin_view::registerDeckPanels()
{
    Registry registry{m_panels, m_panelGroups, m_visiblePanels};
    registry.addSet({m_deck1->deck, m_deck1->arranger, m_deck1->sampler, m_deck1->input});
    registry.addSet({m_deck2->deck, m_deck2->arranger, m_deck2->sampler, m_deck2->input});
    registry.addSet({m_song1->song_info, m_song1->beatgrid_edit});
    registry.addSet({m_song2->song_info, m_song2->beatgrid_edit});
    registry.addSet({m_rhythm1->deck1_rhythm_panel, m_rhythm1->deck1_input_rhythm_panel});
    registry.addSet({m_rhythm2->deck2_rhythm_panel, m_rhythm2->deck2_input_rhythm_panel});
    registry.addWidgets({m_deck1->record_panel_deck1});
    registry.addWidgets({m_deck2->record_panel_deck2});
}

// Each playback rhythm view draws deck 1's beats on its zone's "A" strip and
// deck 2's on its "B" strip; the input rhythm views get none.
void resizable_skin_view::attachBeatStrips()
{
    m_rhythm1->rhythm_deck1->set_beat_strips(1, m_rhythm1->cbg_deck1_A, m_rhythm1->cbg_deck1_B);
    m_rhythm2->rhythm_deck2->set_beat_strips(2, m_rhythm2->cbg_deck2_A, m_rhythm2->cbg_deck2_B);
}

void resizable_skin_view::paintBackgroundBlack()
{
    QPalette black = palette();
    black.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(QStringLiteral("#000000")), Qt::SolidPattern));
    setPalette(black);
}

// The track count and duration on the right; on the left the progress bar
// with the alert line laid over it.
void resizable_skin_view::fillStatusBar()
{
    QStatusBar* bar = statusBar();
    auto* totalInfo = new textzone_total_info(bar);
    totalInfo->setMaximumWidth(QWIDGETSIZE_MAX);
    bar->addPermanentWidget(totalInfo, 0);

    auto* progress = new progress_visual(bar);
    auto* progressLayout = new QHBoxLayout(progress);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    progress->setMaximumWidth(QWIDGETSIZE_MAX);

    auto* alert = new textzone_alert(progress);
    progressLayout->addWidget(alert);
    alert->move(0, 0);
    alert->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    alert->setMaximumWidth(QWIDGETSIZE_MAX);

    bar->insertWidget(0, progress, 2);
}

void resizable_skin_view::extend_browser()
{
    Ui_resizable_skin& main = *m_main;
    if (!m_browserExtended) {
        m_browserExtended = true;
        main.Deck1_subwidget->hide();
        main.Deck2_subwidget->hide();
        m_rememberedHeight = main.central_widget->height();
        main.equalizer_widget->hide();
        main.central_widget->setMaximumSize(main.central_widget->width(), kExtendedRowHeight);
        main.all_deck_widget->setMaximumSize(kDeckRowMaximumWidth, kExtendedRowHeight);
        return;
    }
    m_browserExtended = false;
    main.central_widget->setMaximumSize(main.central_widget->width(), m_rememberedHeight);
    main.Deck1_widget->layout()->setEnabled(false);
    main.Deck2_widget->layout()->setEnabled(false);
    main.Deck1_subwidget->show();
    main.Deck2_subwidget->show();
    main.all_deck_widget->setMaximumSize(kDeckRowMaximumWidth, m_rememberedHeight);
    main.Deck1_widget->layout()->setEnabled(true);
    main.Deck2_widget->layout()->setEnabled(true);
    main.equalizer_widget->show();
}

// The browser report is the window's alone; every other report goes through
// the base to the views.
void resizable_skin_view::received_audio_property_changed(AUDIOEnum property, int channel, QVariant value)
{
    if (property == AUDIO_extend_browser) {
        extend_browser();
        return;
    }
    GUIView::received_audio_property_changed(property, channel, value);
}

void resizable_skin_view::resizeEvent(QResizeEvent* event)
{
    emit send_resize_event(event->size().width(), event->size().height());
}

// Shown by the program (not restored by the window system): the engine
// re-sends its state, so that every view starts in step with it.
void resizable_skin_view::showEvent(QShowEvent* event)
{
    if (!isVisible() || event->spontaneous())
        return;
    qDebug() << "showEvent"
             << "send_ui_action(UIAction_refresh_ui)";
    emit send_ui_action(ACTION_refresh_ui, 0, control_value());
}

}  // namespace dj::view

#include "moc_resizable_skin_view.cpp"
