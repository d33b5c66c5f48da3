#pragma once
// Fake controllers for the controller engine's tests: the identity request
// and its answers, the talkover message, a fast clock for the identity waits
// and a responder that answers identity requests on the fake MIDI back end.
#include "controllers/midi_utils.h"
#include "platform/midi/fake_backend.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvane::test {

using Bytes = std::vector<unsigned char>;

inline const Bytes identityRequest = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
inline const Bytes talkoverMessage = {0xF0, 0x7D, 0x00, 0x00, 0x0E, 0x02, 0x0C, 0x00,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7};
// An identity reply (device id 02) and the text the engine keeps of it.
inline const Bytes deckReply = {0xF0, 0x7E, 0x02, 0x06, 0x02, 0x7D, 0x00, 0x00, 0x42,
                                0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF7};
inline const QString deckReplyText = QStringLiteral("F07E0206027D00004200010001000000F7");

// An on-exit line of a mapping: a short message.
inline const QString exitLine = QStringLiteral("B07F00");

inline QString hexText(const Bytes& bytes)
{
    QString text;
    for (unsigned char byte : bytes)
        text += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

// The identity waits on a clock of each thread's own that only that thread's
// pauses move on: a pause of one millisecond moves it `scale` milliseconds and
// sleeps 1/scale ms of real time. An attempt of the identity request thus
// lasts 50 to 100 reads of its thread, however busy the machine is, so a reply
// is never missed because the device's thread was not scheduled for a while;
// a device that never answers holds its caller a few hundred reads.
class FastClock {
public:
    explicit FastClock(double scale = 10.0)
    {
        dj::midi::MidiUtils::setClock({[] { return threadSeconds(); }, [this, scale](int ms) {
                                           holdWhileNotReady();
                                           threadSeconds() += ms * scale / 1000.0;
                                           std::this_thread::sleep_for(std::chrono::microseconds(
                                               std::max<long long>(1, (long long)(ms * 1000.0 / scale))));
                                       }});
    }
    ~FastClock() { dj::midi::MidiUtils::setClock({}); }
    FastClock(const FastClock&) = delete;
    FastClock& operator=(const FastClock&) = delete;

    // Until `ready` answers true (or a minute has passed), every pause waits
    // and the clocks stand still: what should happen together has then
    // happened before any wait can end.
    void holdPausesUntil(std::function<bool()> ready)
    {
        std::lock_guard lock(m_mutex);
        m_ready = std::move(ready);
        m_gaveUp = false;
    }

private:
    void holdWhileNotReady()
    {
        std::function<bool()> ready;
        {
            std::lock_guard lock(m_mutex);
            ready = m_ready;
        }
        if (!ready || m_gaveUp)
            return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!ready() && !m_gaveUp) {
            if (std::chrono::steady_clock::now() >= until)
                m_gaveUp = true;  // the test will find out; the waits go on unheld
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::mutex m_mutex;
    std::function<bool()> m_ready;
    std::atomic<bool> m_gaveUp{false};
    static double& threadSeconds()
    {
        thread_local double seconds = 100.0;
        return seconds;
    }
};

// Answers every identity request written to one of its ports with that
// port's reply, from a thread of its own.
class IdentityResponder {
public:
    explicit IdentityResponder(std::shared_ptr<::midi::FakeBackend> fake) : m_fake(std::move(fake))
    {
        m_thread = std::thread([this] { serve(); });
    }
    ~IdentityResponder()
    {
        m_stop = true;
        m_thread.join();
    }
    IdentityResponder(const IdentityResponder&) = delete;
    IdentityResponder& operator=(const IdentityResponder&) = delete;

    void answer(const std::string& port, const Bytes& reply)
    {
        std::lock_guard lock(m_mutex);
        m_replies[port] = reply;
    }

private:
    void serve()
    {
        std::size_t seen = 0;
        while (!m_stop) {
            const std::vector<::midi::FakeBackend::Write> writes = m_fake->writes();
            for (; seen < writes.size(); ++seen) {
                if (writes[seen].bytes != identityRequest)
                    continue;
                std::lock_guard lock(m_mutex);
                const auto reply = m_replies.find(writes[seen].port);
                if (reply != m_replies.end())
                    m_fake->send(reply->first, ::midi::FakeBackend::sysexEvents(reply->second, 0));
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    std::shared_ptr<::midi::FakeBackend> m_fake;
    std::mutex m_mutex;
    std::map<std::string, Bytes> m_replies;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace orvane::test
