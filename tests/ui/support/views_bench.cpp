/*
 * Records both sides of a views test. TestWindow collects its own signals through lambdas.
 * BenchEngine installs a scripted engine whose probe buffers commands under a mutex. settle drains
 * the GUI and engine queues so that commands() returns everything sent before the call. The free
 * helpers deliver drag-and-drop events synchronously, answer modal boxes by polling on a timer,
 * and press buttons or menu entries by their text.
 */
#include "ui/support/views_bench.h"

#include "audio/engine/engine_controller.h"
#include "audio/engine/frame/engine_test_support.h"
#include "ui/elements/types/virtual_panel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QMetaObject>
#include <QtCore/QTimer>
#include <QtGui/QDropEvent>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

namespace orvane::test::views {

TestWindow::TestWindow(QWidget* parent) : GUIView(parent)
{
    setObjectName(QStringLiteral("resizable_skin"));
    resize(800, 450);
    // The window itself is the context object, so each lambda is disconnected when the window is
    // destroyed; private sends are stored with isPrivate true.
    QObject::connect(this, &GUIView::send_ui_action, this, [this](dj::UIActionEnum a, int c, dj::control_value v) {
        sent.push_back({false, a, c, v});
    });
    QObject::connect(this, &GUIView::send_private_ui_action, this,
                     [this](dj::UIActionEnum a, int c, dj::control_value v) {
                         sent.push_back({true, a, c, v});
                     });
    QObject::connect(this, &GUIView::send_audio_property_changed, this, [this](dj::AUDIOEnum p, int c, QVariant v) {
        relayedProperties.push_back({p, c, v});
    });
    QObject::connect(this, &GUIView::send_error, this, [this](dj::DJErrorEnum p, int c, QVariant v) {
        relayedErrors.push_back({p, c, v});
    });
}

TestWindow::~TestWindow() = default;

void TestWindow::registerPanels()
{
    // Cleared first so a second call does not append names twice; several panels sharing an id are
    // each registered but listed only once.
    m_visiblePanels.clear();
    const QList<dj::Virtual_panel*> panels = findChildren<dj::Virtual_panel*>();
    for (dj::Virtual_panel* panel : panels) {
        registerPanel(panel);
        if (!panel->isHidden() && !m_visiblePanels.contains(panel->get_id()))
            m_visiblePanels.append(panel->get_id());
    }
}

bool TestWindow::showActive()
{
    show();
    activateWindow();
    return QTest::qWaitForWindowActive(this);
}

BenchEngine::BenchEngine()
{
    engine::freshEngineSettings();
    dj::registerVocabularyMetaTypes();
    // The probe may run in the engine's thread, hence the lock; the stream pointer is ignored.
    auto probe = [this](dj::audio::CommandFamily family, dj::UIActionEnum action, int channel, dj::audio::BassStream*,
                        const dj::control_value& value) {
        std::lock_guard lock(m_mutex);
        m_commands.push_back({family, action, channel, value});
    };
    dj::audio::BassControl::installInstance(engine::scriptedEngine(m_decks, {}, probe).release());
    // Commands from the engine's start-up are drained and dropped, so the first commands() returns
    // only the test's own.
    settle();
    std::lock_guard lock(m_mutex);
    m_commands.clear();
}

BenchEngine::~BenchEngine()
{
    dj::audio::BassControl::release();
    engine::freshEngineSettings();
}

dj::audio::BassControl* BenchEngine::engine() const { return dj::audio::BassControl::instance(); }

// Deck ids are 1-based: deck(1) is m_decks[0]; any id other than 1 or 2 makes at() throw
// std::out_of_range.
engine::ScriptedDeck* BenchEngine::deck(int id) const { return m_decks.at(std::size_t(id - 1)); }

void BenchEngine::connect(dj::view::GUIView* window) { wireWindow(window, engine()); }

void wireWindow(dj::view::GUIView* window, dj::audio::BassControl* engine)
{
    QObject::connect(window, &dj::view::GUIView::send_ui_action, engine, &dj::audio::BassControl::received_ui_action,
                     Qt::QueuedConnection);
    QObject::connect(engine, &dj::audio::BassControl::send_audio_property_changed, window,
                     &dj::view::GUIView::received_audio_property_changed, Qt::QueuedConnection);
    QObject::connect(engine, &dj::audio::BassControl::send_error, window, &dj::view::GUIView::received_error,
                     Qt::QueuedConnection);
}

void BenchEngine::settle()
{
    // The first pass posts the GUI's queued sends; the blocking call returns only after everything
    // queued earlier in the engine's thread has run; the second pass delivers the engine's replies
    // queued back to the GUI.
    QCoreApplication::processEvents();
    // Queued calls run in order, so the engine's queue is drained after this.
    EXPECT_TRUE(QMetaObject::invokeMethod(
        engine(), [] {}, Qt::BlockingQueuedConnection));
    QCoreApplication::processEvents();
}

std::vector<Command> BenchEngine::commands()
{
    settle();
    std::lock_guard lock(m_mutex);
    // exchange empties the buffer, so each call returns only the commands since the previous one.
    return std::exchange(m_commands, {});
}

std::vector<Command> BenchEngine::commands(dj::UIActionEnum action)
{
    std::vector<Command> kept;
    // Drains every command, so those of other actions are lost to later calls.
    for (const Command& c : commands()) {
        if (c.action == action)
            kept.push_back(c);
    }
    return kept;
}

void BenchEngine::report(dj::AUDIOEnum property, int channel, const QVariant& value)
{
    // Emitted from the GUI thread; queued receivers run during the single processEvents that
    // follows.
    emit engine()->send_audio_property_changed(property, channel, value);
    QCoreApplication::processEvents();
}

void BenchEngine::position(dj::AUDIOEnum property, int channel, const QVariant& value)
{
    emit engine()->send_audio_position_changed(property, channel, value);
    QCoreApplication::processEvents();
}

void BenchEngine::error(dj::DJErrorEnum property, int channel, const QVariant& value)
{
    emit engine()->send_error(property, channel, value);
    QCoreApplication::processEvents();
}

bool dragAndDrop(QWidget* target, const QMimeData* data, QPoint point)
{
    // Both events are delivered synchronously; the drag enter's acceptance is ignored.
    QDragEnterEvent enter(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent dropped(QPointF(point), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // Starts unaccepted, so the result is true only if the target accepts the drop.
    dropped.setAccepted(false);
    QCoreApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

void answerNextModal(std::function<void(QWidget*)> answer, int timeoutMs)
{
    // Parented to qApp so the timer outlives the caller; the clock lives on the heap because the
    // lambda copies its pointer and deletes it once done.
    auto* timer = new QTimer(qApp);
    auto* clock = new QElapsedTimer();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, answer = std::move(answer), timeoutMs] {
        QWidget* box = QApplication::activePopupWidget();
        if (!box)
            box = QApplication::activeModalWidget();
        // Keeps polling every 10 ms until a box appears or the timeout has passed.
        if (!box && clock->elapsed() < timeoutMs)
            return;
        // Stopped before `answer` runs, so it is called at most once.
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (box)
            answer(box);
        else
            ADD_FAILURE() << "no modal box or menu opened within " << timeoutMs << " ms";
    });
    timer->start(10);
}

bool pressButton(QWidget* box, const QString& text)
{
    // Strips every ampersand from both texts, so "&OK" matches "OK".
    auto plain = [](QString t) { return t.remove(QLatin1Char('&')); };
    if (auto* menu = qobject_cast<QMenu*>(box)) {
        for (QAction* action : menu->actions()) {
            if (plain(action->text()) == plain(text)) {
                // As the user chooses: the menu's exec() returns the entry.
                menu->setActiveAction(action);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(menu, &enter);
                return true;
            }
        }
        return false;
    }
    // Clicks the first matching button in findChildren order.
    for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
        if (plain(button->text()) == plain(text)) {
            button->click();
            return true;
        }
    }
    return false;
}

QString sampleButtonPath(const QString& state)
{
    return QStringLiteral(":/ResSkin/res/res_skin/test/button_") + state + QStringLiteral(".png");
}

QColor sampleButtonColour(const QString& state)
{
    static const QHash<QString, QColor> colours = {
        {QStringLiteral("normal"), QColor(0xc8, 0x32, 0x32)},
        {QStringLiteral("hover"), QColor(0x32, 0xc8, 0x32)},
        {QStringLiteral("pressed"), QColor(0x32, 0x32, 0xc8)},
        {QStringLiteral("selected"), QColor(0xc8, 0xc8, 0x32)},
        {QStringLiteral("selected_hover"), QColor(0x32, 0xc8, 0xc8)},
        {QStringLiteral("selected_pressed"), QColor(0xc8, 0x32, 0xc8)},
        {QStringLiteral("custom"), QColor(0xff, 0x80, 0x00)},
    };
    // An unknown state yields a default, invalid QColor.
    return colours.value(state);
}

}  // namespace orvane::test::views

#include "moc_views_bench.cpp"
