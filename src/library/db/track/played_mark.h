#pragma once
// This run's "played" mark of one track record. One process-wide tally counts
// the marks of the records alive and numbers every change of a mark, so that
// "does any track carry the mark" and "did a mark change since I last looked"
// are answered without a walk over the library.
#include <QtCore/QtGlobal>

namespace dj::dbase {

class PlayedMark {
public:
    PlayedMark() = default;
    PlayedMark(const PlayedMark&) = delete;
    PlayedMark& operator=(const PlayedMark&) = delete;
    // A record that goes away takes its mark out of the tally.
    ~PlayedMark();

    // The owner serialises isSet() and set() (the track's mutex); the tally
    // itself may be read from any thread.
    bool isSet() const { return m_set; }
    // Setting a mark already set, or clearing one already clear, changes
    // nothing (neither the count nor the change number).
    void set(bool played);

    // The records alive now that carry the mark.
    static int count();
    // Raised by every change of a mark, including a marked record going away.
    static quint64 changes();

private:
    bool m_set = false;
};

}  // namespace dj::dbase
