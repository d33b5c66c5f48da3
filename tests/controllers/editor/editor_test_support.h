#pragma once
// The controller editor's fixture: the controller engine's fake MIDI back end
// with a responder that answers identity requests, mapping files written into
// the user's "midi" folder, and a clean change hub and midi settings for each
// test.
#include "app/base/app_settings.h"
#include "app/base/folders.h"
#include "app/base/settings_manager.h"
#include "controllers/controller_engine_support.h"
#include "controllers/editor/midi_controller_edit.h"
#include "controllers/editor/settings_hardware_control.h"
#include "controllers/mapping/action_string.h"
#include "controllers/mapping/mapping_file_finder.h"
#include "controllers/mapping/mapping_test_files.h"

#include <QtCore/QDir>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>

#include <memory>

namespace editor_test {

using namespace orvane::test;

// Wire order (status lowest) of three MIDI bytes.
inline qint32 wire(unsigned status, unsigned data1, unsigned data2)
{
    return qint32(status | data1 << 8 | data2 << 16);
}

// A mapping file of the controller named `name` (its root's "name"), with
// the header texts, one on-start and one on-exit line, the switch on and two
// bound controls: "Play" (note 1 on channel 1, deck 1's play) and "Fader"
// (controller 7, deck 1's pitch).
inline QByteArray mappingText(const QString& name, const QString& mapName = QStringLiteral("Deck map"))
{
    return QStringLiteral("<!DOCTYPE VivoZI>\n"
                          "<midi name=\"%1\" map-name=\"%2\" description=\"Two decks\" version=\"1.2\">\n"
                          " <picture>cGljdHVyZQ==</picture>\n"
                          " <onstart>B07F7F</onstart>\n"
                          " <onexit>B07F00</onexit>\n"
                          " <master value=\"true\"/>\n"
                          " <midi-device>\n"
                          "  <control name=\"Play\"><input type=\"toggle\" message=\"90 01 {value}\"/></control>\n"
                          "  <control name=\"Fader\"><input type=\"interval\" message=\"B0 07 {value}\"/></control>\n"
                          " </midi-device>\n"
                          " <midi-map>\n"
                          "  <map name=\"Play\" action=\"chann=1 action=play value=&quot;auto&quot;\"/>\n"
                          "  <map name=\"Fader\" action=\"chann=1 action=pitch value=&quot;auto&quot;\"/>\n"
                          " </midi-map>\n"
                          "</midi>\n")
        .arg(name, mapName)
        .toUtf8();
}

// How many of the notices `spy` saw were for the midi category.
inline int midiNotices(const QSignalSpy& spy)
{
    int count = 0;
    for (const QList<QVariant>& args : spy)
        count += args.at(0).value<dj::SettingsCategory_enum>() == dj::SETTINGS_midi ? 1 : 0;
    return count;
}

class ControllerEditorTest : public ControllerEngineTest {
protected:
    void SetUp() override
    {
        ControllerEngineTest::SetUp();
        QDir(dj::user_mapping_folder()).removeRecursively();
        QDir().mkpath(dj::user_mapping_folder());
        resetEditorState();
    }
    void TearDown() override
    {
        page.reset();
        ControllerEngineTest::TearDown();
        resetEditorState();
        QDir(dj::user_mapping_folder()).removeRecursively();
    }
    static void resetEditorState()
    {
        dj::global_settings.controller_mappings.set({});
        dj::global_settings.learn_mode = false;
        dj::settings_manager* settings = dj::settings_manager::instance();
        settings->set_property(dj::SETTINGS_midi, QStringLiteral("midi-devices"), QString());
        settings->set_property(dj::SETTINGS_midi, QStringLiteral("midi-device-map-pairs"), QString());
    }

    // A device with input and output ports named `name` that answers the
    // identity request with `reply`; its client number.
    int plugDevice(const std::string& name, const Bytes& reply = deckReply)
    {
        responder.answer(name, reply);
        return midiFake->addPort(name, true, true);
    }
    static QString userMappingPath(const QString& fileName) { return dj::user_mapping_folder() + u'/' + fileName; }
    static void writeMapping(const QString& fileName, const QByteArray& text)
    {
        mapping_test::writeFile(userMappingPath(fileName), text);
    }

    dj::settings_hardware_control* makePage()
    {
        page = std::make_unique<dj::settings_hardware_control>();
        return page.get();
    }
    QTabWidget* tabs() const { return page->findChild<QTabWidget*>(QStringLiteral("_midiTabWidget")); }
    dj::midi_controller_edit* editor(int tab = 0) const
    {
        return qobject_cast<dj::midi_controller_edit*>(tabs()->widget(tab));
    }

    static QList<dj::ConsoleAction> bindingsOf(const dj::console_id& id)
    {
        return dj::global_settings.controller_actions.get().value(id);
    }

    IdentityResponder responder{midiFake};
    std::unique_ptr<dj::settings_hardware_control> page;
};

// The identity a device named `name` gets when it answers with the deck reply.
inline dj::console_id deckNamed(const QString& name) { return consoleNamed(name, deckReplyText); }

}  // namespace editor_test
