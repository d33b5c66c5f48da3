#pragma once
// A deck for the deck object tests, with its hot cues set by the test, and a
// recorder of what the deck emits.
#include "audio/deck/deck_stream.h"
#include "audio/engine/types/audio_meta_types.h"

#include <QtCore/QVariant>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace orvane::test::deck {

class TestDeck : public dj::audio::BassStream {
public:
    explicit TestDeck(int id)
        : BassStream(id, nullptr, nullptr)
    {
    }
    using BassStream::storeCue;
};

struct DeckEmission {
    int code = 0;
    int channel = 0;
    QVariant value;
    bool error = false;
};

// Everything a deck emits on its two state signals, in order, while the log
// exists (a deck still reports while it is destroyed).
class DeckLog {
public:
    explicit DeckLog(dj::audio::BassStream& deck)
    {
        m_properties = QObject::connect(&deck, &dj::audio::BassStream::stream_property_changed, &deck,
                         [this](dj::AUDIOEnum code, int channel, QVariant value) {
                             emissions.push_back({code, channel, value, false});
                         });
        m_errors = QObject::connect(&deck, &dj::audio::BassStream::stream_error, &deck,
                         [this](dj::DJErrorEnum code, int channel, QVariant value) {
                             emissions.push_back({code, channel, value, true});
                         });
    }
    ~DeckLog()
    {
        QObject::disconnect(m_properties);
        QObject::disconnect(m_errors);
    }
    DeckLog(const DeckLog&) = delete;
    DeckLog& operator=(const DeckLog&) = delete;

    std::vector<DeckEmission> take() { return std::exchange(emissions, {}); }
    std::vector<int> codes() const
    {
        std::vector<int> c;
        for (const DeckEmission& e : emissions)
            c.push_back(e.code);
        return c;
    }

    std::vector<DeckEmission> emissions;

private:
    QMetaObject::Connection m_properties;
    QMetaObject::Connection m_errors;
};

// An AudioProp as the views receive it, without soft takeover.
inline QVariant audioProp(double ui, double value, double defaultValue, bool flag = false)
{
    return QVariant::fromValue(dj::AudioProp{ui, value, defaultValue, flag, false});
}

} // namespace orvane::test::deck
