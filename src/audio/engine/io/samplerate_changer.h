#pragma once
// Carries a device rate change from the host services' notification thread to
// the GUI thread: the one instance sample_changer lives in the main thread,
// so receivers there get the signal queued.
#include <QtCore/QObject>

namespace dj::audio {

class SamplerateChanger : public QObject {
    Q_OBJECT
signals:
    void samplerateChanged(int samplerate);
};

// Made by static initialisation (the main thread), destroyed at exit.
extern SamplerateChanger sample_changer;

} // namespace dj::audio
