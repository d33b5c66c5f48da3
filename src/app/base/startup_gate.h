#pragma once
// Work that can wait until the main window has been painted: the waveform
// scans and the tempo analysis of the sample kit, for instance. The program
// holds the gate while it builds the engine and the window and opens it once
// the window is on screen; until then such work is kept, afterwards it runs at
// once. A program that never holds the gate (every test) runs it at once too.
// Thread-safe.

#include <functional>

class QObject;

namespace dj {

class StartupGate {
public:
    // Keeps the work handed to whenOpen() until open().
    static void hold();
    // Hands every kept piece of work to its context's thread (queued) and runs
    // later work at once, until the gate is held again.
    static void open();
    static bool isHeld();

    // Runs `work` now when the gate is not held; otherwise keeps it and, at
    // open(), queues it to `context`'s thread. Work whose context is destroyed
    // first is dropped with it.
    static void whenOpen(QObject* context, std::function<void()> work);
};

} // namespace dj
