#pragma once
// The relay through which code outside the GUI thread (the engine) asks the
// user a question: a request arrives queued at show_message_box(), which runs
// a modal box in the GUI thread over the main window, and the answer goes back
// with the request's channel through message_box_closed(). A box opened while
// another is open stacks on top and answers first.
//
// The relay always lives in the GUI thread, whichever thread first asks for
// it. Connect requests to it with queued connections (automatic connections
// across threads are); for string-based connections call
// register_message_box_meta_types() first.
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QMessageBox>

#include <atomic>

namespace dj {

// Registers "QMessageBox::Icon" and "QMessageBox::StandardButtons".
void register_message_box_meta_types();

class MessageBoxProvider : public QObject {
    Q_OBJECT
public:
    // The relay, created on first use and moved into the GUI thread.
    static MessageBoxProvider* instance();

    // The parent of later boxes (the main window); null shows them alone.
    void SetParent(QWidget* parent);
    // The answer of the last box; any thread.
    int GetResult() const;
    // Emits message_box_closed(res, channel) without asking.
    void SendResult(int res, int channel);

    // The style of the boxes: the dark dialog style with white texts.
    static QString style_sheet();

public slots:
    void show_message_box(QMessageBox::Icon icon, QString strTitle, QString strMessage,
                          QMessageBox::StandardButtons buttons, int channel);

signals:
    void message_box_closed(int res, int channel);

private:
    MessageBoxProvider();
    ~MessageBoxProvider() override;

    std::atomic<int> m_lastResult{0};  // read by the asking threads
    QPointer<QWidget> m_parent;
};

} // namespace dj
