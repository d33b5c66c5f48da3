#pragma once
// A container that is shown only while the main window is at least as wide
// as its threshold (the height is never compared). It follows the window's
// send_resize_event(int,int), which the live window emits on every resize;
// until the first one it keeps Qt's default visibility. Without a main
// window "resizable_skin" that declares the signal it never changes and
// writes one debug line naming it (once control returns to the event loop,
// after the form has named it).
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtWidgets/QWidget>

namespace dj::view {

class auto_hide_panel : public QWidget {
    Q_OBJECT
public:
    auto_hide_panel(QWidget* parent, QSize threshold);
    ~auto_hide_panel() override;

    QSize threshold() const { return m_threshold; }
    // The window it follows; null when the connection failed.
    QObject* mainWindow() const { return m_window; }

public slots:
    void resize_received(int width, int height);

private:
    void reportMissingWindow();

    QSize m_threshold;
    QPointer<QObject> m_window;
};

}  // namespace dj::view
