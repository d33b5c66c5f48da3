#pragma once
// Controller tests through the real start-up: a fake MIDI back end installed
// before the start, an empty controller hub, and "Deck A" plugged in and
// configured from a mapping file as the controller list page configures it.
#include "app/base/app_settings.h"
#include "controllers/fake_controller_devices.h"
#include "controllers/mapping/mapping_file.h"
#include "controllers/midi_controller.h"
#include "main_controller_test_support.h"
#include "platform/midi/fake_backend.h"
#include "platform/midi/midi.h"

#include <QtCore/QTemporaryDir>

#include <functional>
#include <memory>

namespace orvane::test::controller {

class FakeControllerAppTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        ::midi::setBackend(fake);
        clearHub();
    }
    void TearDown() override
    {
        ControllerTest::TearDown();
        dj::midi::MidiController::release();
        ::midi::setBackend(nullptr);
        clearHub();
    }
    static void clearHub()
    {
        dj::global_settings.controllers.set({});
        dj::global_settings.controller_actions.set({});
        dj::global_settings.midi_onexit.set({});
    }
    // "Deck A" plugged in and configured with the bindings and on-exit lines
    // of `mapping`, which must give `bindings` bindings.
    void configureDeck(const QByteArray& mapping, qsizetype bindings)
    {
        fake->addPort("Deck A", true, true);
        responder.answer("Deck A", deckReply);
        dj::console_id deck;
        deck.names = QStringList{QStringLiteral("Deck A")};
        const QString path = dir.filePath(QStringLiteral("deck.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(mapping);
        file.close();
        QString picture, sysex;
        QStringList onStart, onExit;
        QHash<QString, dj::ConsoleControl> controls;
        QList<dj::ConsoleAction> actions;
        dj::ConsoleMapping header;
        bool master = false;
        ASSERT_TRUE(dj::load_midi_device(picture, sysex, onStart, onExit, controls, actions, header, master, deck,
                                         path, true));
        ASSERT_EQ(actions.size(), bindings);
        dj::global_settings.controllers.set({deck});
        dj::global_settings.controller_actions.update([&](auto& map) { map[deck] = actions; });
        dj::global_settings.midi_onexit.update([&](auto& map) { map[deck] = onExit; });
    }
    // Runs the event loop until `done` or the time-out; `done` at the end.
    static bool waitFor(const std::function<bool()>& done, qint64 timeout = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < timeout) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return done();
    }

    std::shared_ptr<::midi::FakeBackend> fake = std::make_shared<::midi::FakeBackend>();
    IdentityResponder responder{fake};
    QTemporaryDir dir;
};

}  // namespace orvane::test::controller
