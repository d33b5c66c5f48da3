#pragma once
// Controller tests through the real start-up: a fake MIDI back end installed
// before the start, an empty controller hub, and "Deck A" plugged in with its
// mapping file in the user's "midi" folder, which the start-up loads.
#include "app/base/app_settings.h"
#include "controllers/fake_controller_devices.h"
#include "controllers/mapping/mapping_file.h"
#include "controllers/mapping/mapping_file_finder.h"
#include "controllers/midi_controller.h"
#include "main_controller_test_support.h"
#include "platform/midi/fake_backend.h"
#include "platform/midi/midi.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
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
        QDir(dj::user_mapping_folder()).removeRecursively();
    }
    static void clearHub()
    {
        dj::global_settings.controllers.set({});
        dj::global_settings.controller_actions.set({});
        dj::global_settings.midi_onexit.set({});
        dj::global_settings.midi_onstart.set({});
        dj::global_settings.controller_mappings.set({});
        dj::global_settings.controller_switches.set({});
    }
    // "Deck A" plugged in (answering as one of the built-in controller
    // models) with `mapping` as its mapping file in the user's "midi" folder,
    // which must give `bindings` bindings: the start-up's controller list
    // page configures it and loads the file.
    void configureDeck(const QByteArray& mapping, qsizetype bindings)
    {
        fake->addPort("Deck A", true, true);
        responder.answer("Deck A", deckReply);
        dj::console_id deck;
        deck.names = QStringList{QStringLiteral("Deck A")};
        // The file names its controller, so that the lookup finds it.
        QByteArray named = mapping;
        named.replace("<midi>", "<midi name=\"Deck A\">");
        QDir().mkpath(dj::user_mapping_folder());
        const QString path = dj::user_mapping_folder() + QStringLiteral("/deck.xml");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(named);
        file.close();
        ASSERT_EQ(dj::get_midi_device_file_path(deck, false), QFileInfo(path).canonicalFilePath());
        QString picture, sysex;
        QStringList onStart, onExit;
        QHash<QString, dj::ConsoleControl> controls;
        QList<dj::ConsoleAction> actions;
        dj::ConsoleMapping header;
        bool master = false;
        ASSERT_TRUE(dj::load_midi_device(picture, sysex, onStart, onExit, controls, actions, header, master, deck,
                                         path, true));
        ASSERT_EQ(actions.size(), bindings);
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
