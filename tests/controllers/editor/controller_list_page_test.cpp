// The controller list page over the fake MIDI back end: the start-up seeding
// with the built-in models, the tabs and the hub that follow plugging and
// unplugging, the "Master" mapping, the add menu, closing tabs, the tab
// limit, storing and Cancel's merge of the stored list.
#include "controllers/editor/controller_list_texts.h"
#include "editor_test_support.h"
#include "support/scripted_modals.h"

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace {

using namespace editor_test;
using dj::global_settings;
using dj::midi::MidiController;

// A reply of our manufacturer that matches none of the built-in models.
const Bytes strangerReply = {0xF0, 0x7E, 0x02, 0x06, 0x02, 0x7D, 0x00, 0x00, 0x77,
                             0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF7};

// Uses the shared fixture as it is; each test builds its own page with makePage after setting up
// devices and files.
class ControllerListPage : public ControllerEditorTest {};

TEST_F(ControllerListPage, StartUpLoadsTheConnectedModelsMappingIntoTheHub)
{
    plugDevice("Deck A");
    // The stranger answers with strangerReply, so it is connected but matches no built-in model.
    plugDevice("Stranger", strangerReply);
    writeMapping(QStringLiteral("deck.xml"), mappingText(QStringLiteral("Deck A")));
    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);

    // The page is built last because it scans the devices and loads the mapping files when it is
    // created.
    makePage();

    // With nothing stored, the configured list is just the seven built-in models.
    EXPECT_EQ(page->configured_devices().size(), 7);
    EXPECT_EQ(page->connected_devices().size(), 2);
    ASSERT_EQ(tabs()->count(), 1) << "the stranger matches no built-in model";
    EXPECT_EQ(tabs()->tabText(0), QStringLiteral("Deck A"));
    // The static list of editors in use holds exactly the one tab's editor.
    ASSERT_EQ(dj::settings_hardware_control::_midi_device_list_in_use.size(), 1);
    EXPECT_EQ(dj::settings_hardware_control::_midi_device_list_in_use.first(), editor());
    EXPECT_EQ(midiNotices(notices), 2) << "the rescan's notice and the load's";

    const dj::console_id deck = deckNamed(QStringLiteral("Deck A"));
    const QList<dj::console_id> inUse = global_settings.controllers.get();
    ASSERT_EQ(inUse.size(), 1);
    // The entry in use has no names yet compares equal to Deck A's named identity, since the
    // built-in model's pattern matches the device's reply.
    EXPECT_TRUE(inUse.first() == deck);
    EXPECT_TRUE(inUse.first().names.isEmpty()) << "the configured (built-in) identity is the one in use";
    const QList<dj::ConsoleAction> actions = bindingsOf(deck);
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0].control.name, QStringLiteral("Play"));
    EXPECT_EQ(actions[0].action, dj::UIActionEnum(9));
    EXPECT_EQ(actions[0].channel, 1);
    // The on-start and on-exit lines, the switch and the header below all come from deck.xml.
    EXPECT_EQ(global_settings.midi_onstart.get().value(deck), QStringList{QStringLiteral("B07F7F")});
    EXPECT_EQ(global_settings.midi_onexit.get().value(deck), QStringList{QStringLiteral("B07F00")});
    EXPECT_TRUE(global_settings.controller_switches.get().value(deck));
    const dj::ConsoleMapping header = global_settings.controller_mappings.get().value(deck);
    EXPECT_EQ(header.mapName, QStringLiteral("Deck map"));
    EXPECT_EQ(header.version, QStringLiteral("1.2"));
    // Compared as QFileInfo so that different spellings of the same path still match.
    EXPECT_TRUE(QFileInfo(header.filePath) == QFileInfo(userMappingPath(QStringLiteral("deck.xml"))));
    ASSERT_EQ(page->connected_devices().at(1).id.names, QStringList{QStringLiteral("Stranger")});
    // The stranger is connected but not configured, so it gets no bindings entry even though it is
    // known to the page.
    EXPECT_FALSE(global_settings.controller_actions.get().contains(page->connected_devices().at(1).id));

    // The engine, started after the page, opens the controller in use.
    start();
    // waitUntil polls, because the engine opens its inputs asynchronously after start().
    EXPECT_TRUE(waitUntil([this] { return runningInputs() == 1; }));
    ASSERT_EQ(engine()->inputThreads().size(), 1);
    EXPECT_EQ(engine()->inputThreads().first().id.names, QStringList{QStringLiteral("Deck A")});
}

// The "Master" entries exist with or without a master.xml, and only the file fills them.
TEST_F(ControllerListPage, TheMasterMappingFillsTheMasterEntries)
{
    dj::console_id master;
    master.names = QStringList{QStringLiteral("Master")};
    {
        makePage();
        EXPECT_TRUE(global_settings.controller_actions.get().contains(master)) << "made even without a file";
        EXPECT_TRUE(bindingsOf(master).isEmpty());
        EXPECT_FALSE(global_settings.midi_onstart.get().contains(master));
        // The first page is destroyed inside the block so that the second page loads on its own.
        page.reset();
    }
    resetHub();
    // Root name "Master" with map name "M", so the header check at the end can tell whether it was
    // read.
    writeMapping(QStringLiteral("master.xml"), mappingText(QStringLiteral("Master"), QStringLiteral("M")));
    makePage();
    EXPECT_EQ(bindingsOf(master).size(), 2);
    EXPECT_EQ(global_settings.midi_onstart.get().value(master), QStringList{QStringLiteral("B07F7F")});
    EXPECT_EQ(global_settings.midi_onexit.get().value(master), QStringList{QStringLiteral("B07F00")});
    EXPECT_TRUE(global_settings.controller_switches.get().value(master));
    // The map name stays empty even though the file says "M".
    EXPECT_EQ(global_settings.controller_mappings.get().value(master).mapName, QString())
        << "the master's header is not read";
}

TEST_F(ControllerListPage, UnplugAndPlugAgainRebuildsTheTabFromTheFile)
{
    const int client = plugDevice("Deck A");
    writeMapping(QStringLiteral("deck.xml"), mappingText(QStringLiteral("Deck A")));
    makePage();
    const dj::console_id deck = deckNamed(QStringLiteral("Deck A"));
    ASSERT_EQ(tabs()->count(), 1);
    // A QPointer becomes null when the editor is deleted, which lets the deletion be checked after
    // unplugging.
    QPointer<dj::midi_controller_edit> first = editor();
    MidiController* engine = start();
    // The test itself wires the engine's device report to the page's rescan, so unplugging reaches
    // the page.
    QObject::connect(engine, &MidiController::midi_device_changed, page.get(),
            &dj::settings_hardware_control::update_midi_device_list);

    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);
    midiFake->unplug(client);
    // Waited for, because the unplug travels through the engine's signal.
    ASSERT_TRUE(waitUntil([&] { return tabs()->count() == 0; }));
    // The editor is deleted, not only hidden.
    EXPECT_TRUE(first.isNull()) << "the editor is deleted";
    EXPECT_TRUE(dj::settings_hardware_control::_midi_device_list_in_use.isEmpty());
    EXPECT_FALSE(global_settings.controller_actions.get().contains(deck));
    EXPECT_TRUE(global_settings.controllers.get().isEmpty());
    EXPECT_EQ(midiNotices(notices), 1);

    // A report that changes nothing sends no notice.
    notices.clear();
    // A device report and reopening the settings with the same device set must send no midi
    // notice.
    emit engine->midi_device_changed();
    page->open_settings();
    EXPECT_EQ(midiNotices(notices), 0);

    // The same port again: the tab is rebuilt from deck.xml, which brings back its two bindings.
    plugDevice("Deck A");
    ASSERT_TRUE(waitUntil([&] { return tabs()->count() == 1; }));
    EXPECT_EQ(tabs()->tabText(0), QStringLiteral("Deck A"));
    EXPECT_EQ(bindingsOf(deck).size(), 2);
    EXPECT_EQ(global_settings.controllers.get().size(), 1);
    EXPECT_TRUE(waitUntil([this] { return runningInputs() == 1; }));
}

TEST_F(ControllerListPage, TheChosenMappingFileOfAPairIsLoaded)
{
    plugDevice("Deck A");
    writeMapping(QStringLiteral("deck.xml"), mappingText(QStringLiteral("Deck A")));
    // A file name with a space and a percent sign checks that the stored path is decoded exactly
    // once.
    const QString chosen = userMappingPath(QStringLiteral("chosen 100%.xml"));
    mapping_test::writeFile(chosen, mappingText(QStringLiteral("Other"), QStringLiteral("Chosen")));
    const dj::console_id deck = deckNamed(QStringLiteral("Deck A"));
    // The path is stored as written; "%25" reads back as "%".
    dj::settings_manager::instance()->set_property(
        dj::SETTINGS_midi, QStringLiteral("midi-device-map-pairs"),
        QStringLiteral("nothing|") + deck.toString() + u';' + QString(chosen).replace(QStringLiteral("%"), QStringLiteral("%25")));
    makePage();
    ASSERT_EQ(tabs()->count(), 1);
    // The editor opens the chosen file rather than deck.xml.
    EXPECT_EQ(editor()->file_path(), chosen);
    // The header comes from the chosen file ("Chosen"), not from deck.xml ("Deck map").
    EXPECT_EQ(global_settings.controller_mappings.get().value(deck).mapName, QStringLiteral("Chosen"));
}

// The menu entry of `name` is chosen.
ScriptedModals::Step chooseEntry(const QString& name)
{
    // A modal step for a QMenu: it makes the entry with the given text active and presses Return
    // to choose it.
    return {"QMenu", [name](QWidget* modal) {
                auto* menu = static_cast<QMenu*>(modal);
                for (QAction* action : menu->actions()) {
                    if (action->text() == name) {
                        menu->setActiveAction(action);
                        QTest::keyClick(menu, Qt::Key_Return);
                        return;
                    }
                }
                // With no such entry the test fails, and the menu is closed so the modal loop can
                // end.
                ADD_FAILURE() << "no entry " << name.toStdString();
                menu->close();
            }};
}

TEST_F(ControllerListPage, AddingAndClosingControllers)
{
    plugDevice("Deck A");
    plugDevice("Stranger", strangerReply);
    // The stranger gets its own mapping file (root name "Stranger"), so adding it loads two
    // bindings.
    writeMapping(QStringLiteral("stranger.xml"), mappingText(QStringLiteral("Stranger")));
    makePage();
    ASSERT_EQ(tabs()->count(), 1);
    auto* add = page->findChild<QPushButton*>(QStringLiteral("_buttonAddMidi"));
    QStringList offered;
    {
        // The first menu is only read and closed unanswered.
        ScriptedModals modals({{"QMenu",
                                [&](QWidget* modal) {
                                    // Records every entry the menu offers.
                                    for (QAction* action : static_cast<QMenu*>(modal)->actions())
                                        offered << action->text();
                                    // Closed without a choice, so the first click must add no tab.
                                    modal->close();
                                }},
                               chooseEntry(QStringLiteral("Stranger (MIDI)"))});
        add->click();
        // Deck A is already configured and has a tab, so the only offer is the stranger.
        EXPECT_EQ(offered, QStringList{QStringLiteral("Stranger (MIDI)")}) << "only connected, unconfigured devices";
        EXPECT_EQ(tabs()->count(), 1);
        QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);
        // Answered by the chooseEntry step, which picks the stranger.
        add->click();
        // Both scripted steps were used, one for each click.
        EXPECT_EQ(modals.done(), 2u);
        ASSERT_EQ(tabs()->count(), 2);
        EXPECT_EQ(midiNotices(notices), 1);
    }
    EXPECT_EQ(tabs()->tabText(1), QStringLiteral("Stranger"));
    // The stranger's identity is taken from the page's connected list, at the position where it
    // was plugged.
    const dj::console_id stranger = page->connected_devices().at(1).id;
    EXPECT_EQ(bindingsOf(stranger).size(), 2);
    EXPECT_EQ(global_settings.controllers.get().size(), 2);
    // Nothing is stored until the page is applied.
    EXPECT_TRUE(dj::settings_manager::instance()->get_property(dj::SETTINGS_midi, QStringLiteral("midi-devices")).isEmpty());

    // No more candidates than editors: the button does nothing.
    {
        // If the button opened a menu, this step would close it and done() would count 1.
        ScriptedModals none({{"QMenu", [](QWidget* modal) { modal->close(); }}});
        add->click();
        EXPECT_EQ(none.done(), 0u);
    }

    // Closing the stranger's tab unconfigures it and drops its bindings.
    emit tabs()->tabCloseRequested(1);
    EXPECT_EQ(tabs()->count(), 1);
    // Closing the added controller's tab takes the list back to the seven built-ins.
    EXPECT_EQ(page->configured_devices().size(), 7);
    EXPECT_FALSE(global_settings.controller_actions.get().contains(stranger));
    EXPECT_EQ(global_settings.controllers.get().size(), 1);
}

TEST_F(ControllerListPage, AControllerConfiguredTwiceKeepsItsTabWhenOneIsRemoved)
{
    plugDevice("Deck A");
    writeMapping(QStringLiteral("deck.xml"), mappingText(QStringLiteral("Deck A")));
    // Stored: the device by its port name (merged by Cancel).
    dj::settings_manager::instance()->set_property(dj::SETTINGS_midi, QStringLiteral("midi-devices"),
                                                   dj::controller_lists::encodeConfigured({consoleNamed("Deck A")}));
    makePage();
    // Cancel merges the stored list into the built-ins: 7 + 1 = 8 entries.
    page->cancel_settings();
    ASSERT_EQ(page->configured_devices().size(), 8);
    const dj::console_id deck = deckNamed(QStringLiteral("Deck A"));
    EXPECT_EQ(tabs()->count(), 1) << "the tab made for the built-in model serves both";
    EXPECT_EQ(global_settings.controllers.get().size(), 2);

    // Closing removes one of the two entries; the other still configures Deck A, so its tab is
    // kept.
    emit tabs()->tabCloseRequested(0);
    EXPECT_EQ(tabs()->count(), 1) << "the port-name entry still configures it";
    EXPECT_EQ(page->configured_devices().size(), 7);
    // The bindings are dropped even though the tab stays.
    EXPECT_FALSE(global_settings.controller_actions.get().contains(deck)) << "its bindings are dropped all the same";
}

TEST_F(ControllerListPage, AtMostFourTabsAndTheOnesThatHaveATabKeepIt)
{
    for (int i = 0; i < 5; ++i)
        plugDevice("Pad " + std::to_string(i), strangerReply);
    makePage();
    ASSERT_EQ(tabs()->count(), 0);
    QList<dj::console_id> five;
    // The five identities are named by port, in the page's connected order.
    for (const dj::midi::MidiDevice& device : page->connected_devices())
        five.append(consoleNamed(device.id.names.first()));
    dj::settings_manager::instance()->set_property(dj::SETTINGS_midi, QStringLiteral("midi-devices"),
                                                   dj::controller_lists::encodeConfigured(five));
    // The merge configures all five, but only four get a tab, and those are the first four.
    page->cancel_settings();
    EXPECT_EQ(tabs()->count(), 4);
    const QList<dj::console_id> inUse = global_settings.controllers.get();
    ASSERT_EQ(inUse.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(inUse[i].names, five[i].names);
    // A rescan must not swap the four for other devices.
    page->update_midi_device_list();
    EXPECT_EQ(global_settings.controllers.get().size(), 4) << "a rescan keeps the four";

    // Freeing a place gives the fifth device a tab, appended as the last one.
    emit tabs()->tabCloseRequested(0);
    EXPECT_EQ(tabs()->count(), 4) << "the fifth takes the free place";
    EXPECT_EQ(tabs()->tabText(3), QStringLiteral("Pad 4"));
}

TEST_F(ControllerListPage, ApplyStoresTheListAndCancelMergesItBack)
{
    plugDevice("Deck A");
    makePage();
    dj::settings_manager* settings = dj::settings_manager::instance();
    settings->set_property(dj::SETTINGS_midi, QStringLiteral("midi-devices"),
                           dj::controller_lists::encodeConfigured({consoleNamed(QStringLiteral("Späť&1"))}));
    page->cancel_settings();
    ASSERT_EQ(page->configured_devices().size(), 8);
    // The name is cut at "&", and the "1" after it is read as the next field, which is vid.
    EXPECT_EQ(page->configured_devices().last().names, QStringList{QStringLiteral("Späť")})
        << "a name holding \"&\" does not come back whole";
    EXPECT_EQ(page->configured_devices().last().vid, 1);

    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);
    // Apply stores the list and sends one midi notice.
    EXPECT_TRUE(page->apply_settings());
    EXPECT_EQ(midiNotices(notices), 1);
    const QString stored = settings->get_property(dj::SETTINGS_midi, QStringLiteral("midi-devices"));
    // The stored text is percent-encoded, so each entry's ";" ends up as "%3B".
    EXPECT_TRUE(stored.endsWith(QStringLiteral("%3B")));
    EXPECT_EQ(stored, dj::controller_lists::encodeConfigured(page->configured_devices()));
    page->cancel_settings();
    // Merging the stored list again adds nothing, because each entry equals one already in the
    // list.
    EXPECT_EQ(page->configured_devices().size(), 8) << "nothing added twice";
}

}  // namespace
