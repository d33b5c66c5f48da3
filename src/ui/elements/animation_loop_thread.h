#pragma once
// The frame clock of the rhythm views' smooth animation: a thread that emits
// update() whenever at least 1 / F seconds have passed since its last
// emission (F: the hub's target frame rate, read afresh on every pass),
// checking every millisecond. The rhythm views connect update() with a
// blocking queued connection, so each emission waits until the GUI thread
// has drawn the frame; frames never pile up.
//
// There is at most one: dj::view::anim_loop, created by the first rhythm view
// that sees smooth animation on, deleted when a view sees it off or when the
// last rhythm view goes. Delete it from the GUI thread: the destructor sets
// the stop flag and, while it waits, delivers the GUI thread's posted
// meta-calls, so an emission waiting for the GUI thread completes and the
// loop sees the flag.
#include <QtCore/QThread>

#include <atomic>
#include <functional>

namespace dj::view {

class animation_loop_thread : public QThread {
    Q_OBJECT
public:
    using Clock = std::function<double()>;  // seconds
    using Sleep = std::function<void()>;    // one pause between passes

    explicit animation_loop_thread(QObject* parent = nullptr);
    ~animation_loop_thread() override;

    // Replaces the clock (default Sys::GetSeconds) and the pause (default
    // 1 ms); set before the loop runs.
    void setTiming(Clock clock, Sleep sleep);
    // Sets the stop flag: the loop ends at its next pass.
    void requestStop() { m_stop.store(true); }
    // Sets the stop flag and waits for the loop to end; from the GUI thread
    // it delivers the posted meta-calls between 1 ms waits.
    void stopAndWait();

    // The loop; entered by start(), or called directly by a test.
    void run() override;

signals:
    void update();

private:
    double m_lastFrame = 0.0;  // clock seconds at the last emission
    std::atomic<bool> m_stop{false};
    Clock m_clock;
    Sleep m_sleep;
};

// The one animation thread of all rhythm views; null while there is none.
extern animation_loop_thread* anim_loop;

}  // namespace dj::view
