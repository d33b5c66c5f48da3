#pragma once
// The skin's push button: one QPushButton drawn from up to seven compiled-in
// pictures, bound to one action, whose checked ("selected") look follows the
// engine's reports.
//
// Built from a descriptor of ";"-separated fields (missing fields read as
// empty):
//   0 picture name (":/ResSkin/res/res_skin/" + name + "_normal.png", ...),
//   1 channel, 2 action, 3 value (fields 0 to 3 are read only when there are
//   at least four), 4 caption template (empty: no caption), 5 caption colour,
//   6 caption font, 7 caption width, 8 caption height, 9 caption x,
//   10 caption y, 11 caption alignment.
// Example: "buttons/2d_track_play;1;play_pause;0;;;;;;;;".
//
// Which state pictures exist decides whether the button is checkable: any of
// "_selected", "_selected_hover" or "_selected_pressed" makes it checkable
// (with fixed exceptions by action). The view finds the main window
// ("resizable_skin") among its ancestors and connects itself to it; the
// window relays every engine report to received_audio_property_changed.
#include "app/vocabulary/control_value.h"
#include "ui/elements/action_binding.h"
#include "audio/engine/types/analyze_data.h"
#include "audio/engine/types/audio_effects.h"
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/audio_media_info.h"
#include "audio/engine/types/audio_samples.h"
#include "audio/engine/types/dj_error.h"

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QBitmap>
#include <QtGui/QImage>
#include <QtWidgets/QPushButton>

namespace dj::model {
class button;
}

class QAction;
class QEnterEvent;
class QMenu;
class QMouseEvent;
class QTimer;

namespace dj::view {

class GUIView;
class textzone_view;

// Actions a button never learns and never marks in learn mode; the list ends
// with 212.
inline constexpr int unlearnableButton[] = {ACTION_sample_load, ACTION_sample_save, ACTION_arranger_sample_load, 212};
bool isUnlearnable(UIActionEnum action);

// Actions whose checked look only the engine changes: a click never
// toggles a checkable button bound to one of them.
bool isEngineDriven(UIActionEnum action);
// Actions sent on release only.
bool isReleaseTime(UIActionEnum action);

// True when either of two deck-playing flags is set.
bool isPlaying(bool* flags);

class button_view : public QPushButton {
    Q_OBJECT
public:
    // One action the button sends: {action, channel, value}.
    using Binding = ActionBinding;
    // The seven state pictures, in loading order.
    enum Picture { normal, hover, pressed, selected, selected_hover, selected_pressed, custom, PictureCount };

    button_view(QWidget* parent, const QString& descriptor);
    // Built from a button of the skin model and the skin's texture, which
    // holds every picture: placed in window coordinates, its pictures and
    // masks cut from the texture, its caption a text zone built from the
    // model. Not connected to any window (connectModelView does that). A null
    // texture gives an empty, inert button.
    button_view(QWidget* parent, const dj::model::button* element, QImage* skin);
    ~button_view() override;

    // The connections of the window's views: actions and errors to the
    // window, engine reports and private actions from it.
    void connectWindow(GUIView* window);
    // The object name of a model-built button: "button_view leftclick" and
    // the action names of its three clicks after "", "rightclick" and
    // "dblclick", with nothing between.
    static QString modelObjectName(UIActionEnum left, UIActionEnum right, UIActionEnum dbl);

    int getDefaultAction() const { return m_defaultBinding.action; }
    // The press shared by a press, a double click and a touch.
    void handleClick(QMouseEvent* event, bool double_click);

    // What the descriptor and the reports made of the view.
    const QImage& picture(Picture which) const { return m_pictures[which]; }
    const Binding& defaultBinding() const { return m_defaultBinding; }
    const Binding& leftClickBinding() const { return m_leftClickBinding; }
    const Binding& rightClickBinding() const { return m_rightClickBinding; }
    const Binding& doubleClickBinding() const { return m_doubleClickBinding; }
    textzone_view* captionZone() const { return m_caption; }
    // The text zone descriptor the caption was built from (empty: none).
    const QString& captionDescriptor() const { return m_captionDescriptor; }
    bool pressFlag() const { return m_pressed; }
    bool stepHighlight() const { return m_stepHighlight; }
    int currentPanelChannel() const { return m_currentPanelChannel; }
    bool deckPlaying(int deck) const { return deck >= 1 && deck <= 2 && m_deckPlaying[deck - 1]; }
    const AUDIOEffects& effectsCache() const { return m_effects; }
    const QVector<AUDIOSample>& samplesCache() const { return m_samples; }
    int currentSample() const { return m_currentSample; }
    const AudioMediaInfo& mediaInfoCache() const { return m_mediaInfo; }
    const QImage& deckColourLayer() const { return m_deckLayer; }
    const QBitmap& shapeMask() const { return m_shapeMask; }
    const QBitmap& deckMask() const { return m_deckMask; }
    QRect designGeometry() const { return {m_designX, m_designY, m_designWidth, m_designHeight}; }
    double zoomFactor() const { return m_zoomFactor; }
    QTimer* signalTimer() const { return m_signalTimer; }
    QTimer* pitchTimer() const { return m_pitchTimer; }

signals:
    void do_action(dj::UIActionEnum action, int channel, dj::control_value value);
    void send_error(dj::DJErrorEnum property, int channel, QVariant value);

public slots:
    // Engine reports that the window relays to every view (button_state.cpp).
    void received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    // The window's private actions (zoom).
    void received_private_ui_action(dj::UIActionEnum action, int channel, dj::control_value value);
    // Skin settings rebuild the deck-colour layer; record settings re-send
    // the line-input panel of a panel button.
    void app_settings_changed(dj::SettingsCategory_enum cat);
    // Rescales the view from its design geometry (views built from the skin
    // model only).
    void resize_received(float zoom_x, float zoom_y);
    void pitch_timer_timedout();
    void midi_signal_timer_timedout();

private slots:
    void loadSample(QAction* triggered_menu_action);

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

    // The picture that paintEvent draws now (may be null).
    const QImage& currentPicture() const;

    QImage m_pictures[PictureCount];
    QImage m_deckLayer;
    QBitmap m_shapeMask;
    QBitmap m_deckMask;
    bool m_pressed = false;
    bool m_deckPlaying[2] = {false, false};
    Binding m_defaultBinding;
    Binding m_leftClickBinding;
    Binding m_rightClickBinding;
    Binding m_doubleClickBinding;
    int m_lastMouseButton = 0;
    int m_designX = 0;
    int m_designY = 0;
    int m_designWidth = -1;
    int m_designHeight = -1;
    bool m_stepHighlight = false;
    textzone_view* m_caption = nullptr;
    QString m_captionDescriptor;
    AUDIOEffects m_effects;
    QVector<AUDIOSample> m_samples;
    int m_currentSample = 0;
    int m_currentPanelChannel = 0;
    QMenu* m_sampleMenu = nullptr;
    AudioMediaInfo m_mediaInfo;
    QTimer* m_pitchTimer = nullptr;
    QTimer* m_signalTimer = nullptr;
    double m_zoomFactor = 1.0;
    bool m_touchActive = false;
    bool m_touchOff = false;

private:
    void readDescriptor(const QStringList& fields);
    void loadPictures(const QString& name);
    void decideCheckability();
    void makeCaption(const QStringList& fields);
    void finishSetup();
    void makeSampleMenu();
    void makeSampleMenuWhenChoosing();
    // The model form (button_view_model.cpp).
    void cutPictures(const dj::model::button& element, const QImage* skin);
    void makeModelCaption(const dj::model::button& element, QImage* skin);
    void rebuildDeckLayer();
    void resendLineInputPanel();

    // The press rules that may change the message or stop it
    // (button_menus.cpp); false: send nothing.
    bool prepareMessage(Binding& binding, Binding& message, const QPoint& globalPos);
    bool choosePanel(const Binding& binding, Binding& message, const QPoint& globalPos);
    bool chooseFile(Binding& binding);
    bool chooseSample(Binding& binding, const QPoint& globalPos);
    void popUpSampleMenu(const QPoint& globalPos);
    void chooseEffect(Binding& binding, const QPoint& globalPos);
    void chooseLoop(Binding& binding, const QPoint& globalPos);
    bool refuseFirstBeat(const Binding& binding);
    void sendOrLearn(const Binding& message);

    // The stages of an engine report (button_state.cpp).
    void applyPanelAndStep(AUDIOEnum property, int channel, const QVariant& value);
    void applyCheckedState(AUDIOEnum property, int channel, const QVariant& value);
    void applyTransportState(AUDIOEnum property, int channel, const QVariant& value);
    void applyCaches(AUDIOEnum property, int channel, const QVariant& value);
    void applySamples(int channel, const QVariant& value);
    void applyLoop(const QVariant& value);
    void applyEffects(const QVariant& value);
    void applyMixerState(AUDIOEnum property, const QVariant& value);
};

}  // namespace dj::view
