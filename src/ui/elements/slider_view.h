#pragma once
// The skin's fader, range slider and knob: one QAbstractSlider on the
// user-interface scale 0..32766, drawn from compiled-in pictures.
//
// Built from a descriptor of ";"-separated fields (a final ";" changes
// nothing; missing fields read as empty):
//   0 picture name (":/ResSkin/res/res_skin/" + name + "_normal.png", a
//     knob's frames + "_01.png" ...), 1 a knob's frame count or the thumb's
//     picture name, 2 sensibility (factor (v + 100) / 100), 3 direction,
//     4 action, 5 channel, 6 value, 7 relative (not 0), 8 orientation,
//     9..11 the left-click, right-click and double-click values (empty:
//     the default binding).
// Example: "sliders/2d_level_slider;sliders/2d_level_slider_thumb;400;up;
// level;1;0;0;vertical;;0 temporary;reset;".
//
// A fader's thumbs follow the slider value; its selected part, a knob's
// frame and a circle's angle follow the shown value, which engine reports set
// through handle_audio_prop (the echo guard keeps such a move from being sent
// back). The view finds the main window ("resizable_skin") among its
// ancestors and connects itself to it.
#include "app/vocabulary/control_value.h"
#include "ui/elements/action_binding.h"
#include "audio/engine/types/audio_enum.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QVariant>
#include <QtGui/QBitmap>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractSlider>

class QEnterEvent;
class QMouseEvent;
class QPainter;
class QTouchEvent;
class QWheelEvent;

namespace dj::model {
class slider;
}

namespace dj::view {

class GUIView;

class slider_view : public QAbstractSlider {
    Q_OBJECT
public:
    // An action the view sends: on the default binding (no button: wheel,
    // engine moves) or on one of the three click bindings.
    using Binding = ActionBinding;
    // Which value of a two-thumb slider moves.
    enum class ActiveThumb { none, low, high };

    slider_view(QWidget* parent, const QString& descriptor);
    // Built from a slider of the skin model and the skin's texture: placed
    // in window coordinates, every picture cut from the texture (a knob's
    // frames row by row, at most those that meet the texture and 1024), with
    // a clip mask and a deck mask that tints it in its deck's colour. Not
    // connected to any window (connectModelView does that).
    slider_view(QWidget* parent, const dj::model::slider* model, QImage* texture);
    ~slider_view() override;

    // The connections of the window's views: actions to the window, engine
    // reports and private actions from it.
    void connectWindow(GUIView* window);

    // The move step of an engine report: `value` becomes the shown value and
    // the slider value (or, with `shadow`, the shadow thumb's position while
    // the thumb stays); nothing is sent back.
    void handle_audio_prop(int value, bool shadow);
    // Places the thumbs at the slider value (a two-thumb slider: at the low
    // and high values), and the shadow thumb at the shadow value.
    void update_thumb_rect();
    void update_shadow_thumb_rect();

    // A two-thumb slider: the value that the move step changes.
    void setActiveThumb(ActiveThumb thumb) { m_activeThumb = thumb; }
    ActiveThumb activeThumb() const { return m_activeThumb; }

    // What the descriptor gave.
    int orientation() const { return m_orientation; }
    int direction() const { return m_direction; }
    bool relative() const { return m_relative; }
    float sensibilityFactor() const { return m_sensibilityFactor; }
    QSize designSize() const { return {m_designWidth, m_designHeight}; }
    const Binding& defaultBinding() const { return m_defaultBinding; }
    const Binding& leftClickBinding() const { return m_leftClickBinding; }
    const Binding& rightClickBinding() const { return m_rightClickBinding; }
    const Binding& doubleClickBinding() const { return m_doubleClickBinding; }
    const QList<QImage>& frames() const { return m_frames; }
    const QList<QImage>& dimmedFrames() const { return m_dimmedFrames; }
    QSize thumbSize() const { return m_thumbSize; }
    const QImage& shadowThumb() const { return m_shadowThumb; }
    const QList<QImage>& hoverFrames() const { return m_hoverFrames; }
    const QImage& background() const { return m_background; }
    const QImage& selectedBackground() const { return m_selectedBackground; }
    const QImage& thumbNormalPicture() const { return m_thumbNormalPicture; }
    const QImage& thumbHoverPicture() const { return m_thumbHoverPicture; }
    const QImage& thumbPressedPicture() const { return m_thumbPressedPicture; }
    const QBitmap& clipMask() const { return m_clipMask; }
    const QBitmap& deckMask() const { return m_deckMask; }
    const QImage& deckOverlay() const { return m_deckOverlay; }
    QRect designGeometry() const { return {m_designX, m_designY, m_designWidth, m_designHeight}; }
    int angleMinimum() const { return m_angleMinimum; }
    int angleMaximum() const { return m_angleMaximum; }

    // The state that painting reads.
    int shownValue() const { return m_shownValue; }
    int shadowValue() const { return m_shadowValue; }
    int lowValue() const { return m_lowValue; }
    int highValue() const { return m_highValue; }
    bool centreSnap() const { return m_centreSnap; }
    QRect thumbRect() const { return m_thumbRect; }
    QRect shadowThumbRect() const { return m_shadowThumbRect; }
    QRect highThumbRect() const { return m_highThumbRect; }
    bool zoomSent() const { return m_zoomSent; }

signals:
    void do_action(dj::UIActionEnum action, int channel, dj::control_value value);

public slots:
    // Rescales the view from its design geometry (views built from the skin
    // model only).
    void resize_received(float zoom_x, float zoom_y);
    // A new position from input, the wheel or an engine report: the thumbs
    // follow the slider value and the binding in use sends `value` (a
    // relative view: the step since the last value; learn mode: to the
    // learn hub instead); nothing is sent while an engine report moves the
    // view.
    void receive_value_changed(int value);
    // Engine reports that the window relays to every view: those of the
    // default binding's action and channel move the view.
    void received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    // The window's private actions: a zoom slider follows `zoom`.
    void received_private_ui_action(dj::UIActionEnum action, int channel, dj::control_value value);
    // Skin settings: the deck-coloured overlay (views with a deck mask only).
    void app_settings_changed(dj::SettingsCategory_enum cat);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Turns the pointer position into a new value (`first`: the step that
    // starts a press).
    void update_value(QMouseEvent* event, bool first);
    // Starts a press: the binding of the button, the cursor hidden, the
    // first value sent.
    void handleClick(QMouseEvent* event, bool double_click);

private:
    void loadKnobFrames(const QString& picture, int count);
    void loadFaderPictures(const QString& picture, const QString& thumb);
    void readBindings(const QStringList& fields);
    void finishSetup();
    // The model form (slider_view_model.cpp).
    void cutKnobFrames(const dj::model::slider& model, const QImage* texture);
    void cutThumbs(const dj::model::slider& model, const QImage* texture);
    void cutMasks(const dj::model::slider& model, const QImage* texture);
    void copyModelBindings(const dj::model::slider& model);
    void sendZoomOnce();
    const QImage& thumbPicture() const;
    void paintFader(QPainter& painter);
    void paintTwoThumbs(QPainter& painter);
    void paintCircle(QPainter& painter);
    void paintKnob(QPainter& painter);
    void paintUnderlay(QPainter& painter, const QImage& picture);

    // Input (slider_view_input.cpp).
    Binding& bindingInUse();
    QPoint pointerPosition(const QMouseEvent* event) const;
    void moveCursor(const QPoint& global);
    void hideCursor();
    void showCursor();
    void moveFader(const QMouseEvent* event, const QPoint& position, bool first);
    void turnKnob(const QPoint& position, bool first);
    void moveLimit(const QPoint& position);
    void applyDragValue(int next);
    void placeCursorAfterRelease(const QMouseEvent* event);
    bool touchBegan(QTouchEvent* event);
    bool touchMoved(QTouchEvent* event);
    bool touchEnded(QTouchEvent* event);

    // Engine reports (slider_view_state.cpp).
    void followAudioProp(const QVariant& payload);
    void followPitchBend(const QVariant& payload);
    void followLoopControl(const QVariant& payload);
    void followEffects(const QVariant& payload);
    void followSamples(int channel, const QVariant& payload);
    void followLimits(AUDIOEnum property, int channel, const QVariant& payload);

    int m_designWidth = -1;
    int m_designHeight = -1;
    int m_designY = 0;
    int m_designX = 0;
    QPoint m_savedCursorPosition{-100000, -100000};
    bool m_relative = false;
    int m_lastValue = 0;
    int m_shadowValue = -1;
    bool m_zoomSent = false;
    QImage m_background;
    QImage m_selectedBackground;
    QList<QImage> m_frames;
    QList<QImage> m_hoverFrames;
    QList<QImage> m_dimmedFrames;
    QImage m_deckOverlay;
    QBitmap m_deckMask;
    QSize m_thumbSize{-1, -1};
    QImage m_thumbNormalPicture;
    QImage m_thumbHoverPicture;
    QImage m_thumbPressedPicture;
    QImage m_shadowThumb;
    float m_sensibilityFactor = 1.0f;
    Binding m_defaultBinding;
    Binding m_leftClickBinding;
    Binding m_rightClickBinding;
    Binding m_doubleClickBinding;
    int m_pressButton = 0;
    bool m_pressActive = false;
    bool m_doubleClicked = false;
    int m_orientation = 0;
    int m_direction = 0;
    bool m_thumbPressed = false;
    bool m_thumbHover = false;
    QRect m_thumbRect{0, 0, 0, 0};
    QRect m_shadowThumbRect{0, 0, 0, 0};
    QRect m_highThumbRect{0, 0, 0, 0};
    ActiveThumb m_activeThumb = ActiveThumb::none;
    int m_lowValue = 0;
    int m_highValue = 32766;
    int m_shownValue = 0;
    bool m_echoGuard = false;
    int m_angleMinimum = 0;
    int m_angleMaximum = 0;
    QBitmap m_clipMask;
    QPoint m_dragOrigin{-1, -1};
    double m_pitchBend = 0.0;
    double m_pitchBase = 0.0;
    int m_pitchRangeIndex = 0;
    bool m_touchActive = false;
    bool m_mouseActive = false;
    bool m_centreSnap = false;
    bool m_cursorHidden = false;  // this view set the blank override cursor
};

}  // namespace dj::view
