// The binding editor tab: loading (chosen file, fallback, none), the table,
// "+", "X", Factory settings, Import, Export, apply and cancel, and writes
// that fail.
#include "controllers/mapping/mapping_file.h"
#include "editor_test_support.h"
#include "support/scripted_modals.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

using namespace editor_test;
using dj::global_settings;

// Each test makes its own tab for the console "Deck A", most of them after writing a mapping file
// that names it.
class BindingEditor : public ControllerEditorTest {
protected:
    void SetUp() override
    {
        ControllerEditorTest::SetUp();
        deck = consoleNamed(QStringLiteral("Deck A"));
    }
    void TearDown() override
    {
        // The tab is destroyed first. The commit hook then goes back to its default ({}), so a
        // refusing hook set by one test does not reach the next.
        tab.reset();
        dj::setMappingFileCommit({});
        ControllerEditorTest::TearDown();
    }
    // Replaces any earlier tab; an empty path leaves the file choice to the tab.
    dj::midi_controller_edit* makeTab(const QString& path = QString())
    {
        tab = std::make_unique<dj::midi_controller_edit>(deck, path);
        return tab.get();
    }
    QTableWidget* table() const { return tab->findChild<QTableWidget*>(QStringLiteral("_midi_table_widget")); }
    QPushButton* button(const char* name) const { return tab->findChild<QPushButton*>(QString::fromLatin1(name)); }
    // Assumes the named line edit exists.
    QString edit(const char* name) const { return tab->findChild<QLineEdit*>(QString::fromLatin1(name))->text(); }
    QStringList controlColumn() const
    {
        QStringList names;
        for (int row = 0; row < table()->rowCount(); ++row)
            names << table()->item(row, 0)->text();
        return names;
    }

    dj::console_id deck;
    std::unique_ptr<dj::midi_controller_edit> tab;
};

TEST_F(BindingEditor, AControllerWithoutAMappingFile)
{
    // A path that does not exist and no file naming "Deck A": the tab starts empty.
    makeTab(QStringLiteral("/no/such/file.xml"));
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_FALSE(button("_delMIDIMapPushButton")->isEnabled());
    EXPECT_FALSE(button("_ExportMIDIMapPushButton")->isEnabled());
    EXPECT_TRUE(tab->file_path().isEmpty());
    EXPECT_EQ(edit("_VIDLineEdit"), QStringLiteral("0000"));
    // Even without a file, the console gets an entry in the bindings map.
    EXPECT_TRUE(global_settings.controller_actions.get().contains(deck)) << "the entry is made";

    // "+" adds a binding with no control, and apply then writes no file.
    button("_addMIDIMapPushButton")->click();
    tab->apply();
    EXPECT_TRUE(QDir(dj::user_mapping_folder()).entryList(QDir::Files).isEmpty()) << "no controls: nothing written";
}

TEST_F(BindingEditor, TheChosenFileWinsAndAMissingOneFallsBackToTheLookup)
{
    // found.xml names "Deck A", while the chosen file names another console; the chosen file is
    // still loaded.
    writeMapping(QStringLiteral("found.xml"), mappingText(QStringLiteral("Deck A"), QStringLiteral("Found")));
    const QString chosen = userMappingPath(QStringLiteral("other.xml"));
    mapping_test::writeFile(chosen, mappingText(QStringLiteral("Someone else"), QStringLiteral("Chosen")));

    makeTab(chosen);
    EXPECT_EQ(tab->file_path(), chosen);
    EXPECT_EQ(edit("_mappingNameLineEdit"), QStringLiteral("Chosen"));
    EXPECT_EQ(edit("_mappingDescriptionLineEdit"), QStringLiteral("Two decks"));
    EXPECT_EQ(edit("_versionLineEdit"), QStringLiteral("1.2"));
    EXPECT_EQ(controlColumn(), (QStringList{QStringLiteral("Play"), QStringLiteral("Fader")}));
    EXPECT_EQ(table()->item(0, 1)->text(), dj::get_string_from_midi_action(bindingsOf(deck).at(0)));
    EXPECT_EQ(table()->columnWidth(0), 125);

    // The chosen file is missing, so the tab falls back to the file that names "Deck A".
    makeTab(userMappingPath(QStringLiteral("missing.xml")));
    // QFileInfo comparison ignores differences in how the two paths are spelled.
    EXPECT_TRUE(QFileInfo(tab->file_path()) == QFileInfo(userMappingPath(QStringLiteral("found.xml"))));
    EXPECT_EQ(edit("_mappingNameLineEdit"), QStringLiteral("Found"));
}

TEST_F(BindingEditor, ReloadingTwiceEqualsLoadingOnce)
{
    writeMapping(QStringLiteral("deck.xml"), mappingText(QStringLiteral("Deck A")));
    makeTab();
    const QStringList onStart = tab->on_start();
    const QStringList onExit = tab->on_exit();
    const auto controls = tab->controls();
    const auto actions = bindingsOf(deck);
    ASSERT_EQ(actions.size(), 2);
    // Reloading the same file twice must leave the scripts, controls and bindings as they were
    // after the first load.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(tab->load_midi_device(tab->file_path(), true));
    EXPECT_EQ(tab->on_start(), onStart);
    EXPECT_EQ(tab->on_exit(), onExit);
    EXPECT_EQ(tab->controls(), controls);
    EXPECT_EQ(bindingsOf(deck), actions);
    EXPECT_EQ(global_settings.midi_onstart.get().value(deck), onStart);
}

TEST_F(BindingEditor, AddAndDeleteBindings)
{
    writeMapping(QStringLiteral("deck.xml"), mappingText(QStringLiteral("Deck A")));
    makeTab();
    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);

    // "+" appends a default binding as row 2 and makes its first cell current.
    button("_addMIDIMapPushButton")->click();
    EXPECT_EQ(table()->rowCount(), 3);
    EXPECT_EQ(table()->currentRow(), 2);
    EXPECT_EQ(table()->currentColumn(), 0);
    ASSERT_EQ(bindingsOf(deck).size(), 3);
    EXPECT_EQ(bindingsOf(deck).at(2), dj::ConsoleAction());
    EXPECT_EQ(midiNotices(notices), 0) << "\"+\" sends no notice";

    // With nothing selected, "X" removes nothing yet still sends a notice.
    table()->clearSelection();
    button("_delMIDIMapPushButton")->click();
    EXPECT_EQ(bindingsOf(deck).size(), 3) << "nothing selected: nothing removed";
    EXPECT_EQ(midiNotices(notices), 1) << "but the notice comes";

    table()->setCurrentCell(0, 1);
    button("_delMIDIMapPushButton")->click();
    EXPECT_EQ(midiNotices(notices), 2);
    ASSERT_EQ(bindingsOf(deck).size(), 2);
    EXPECT_EQ(bindingsOf(deck).at(0).control.name, QStringLiteral("Fader"));
    // "Fader" moved up to row 0, and the binding added by "+" shows an empty name.
    EXPECT_EQ(controlColumn(), (QStringList{QStringLiteral("Fader"), QString()}));
}

TEST_F(BindingEditor, ApplyKeepsTheEditsAndCancelDropsTheLaterOnes)
{
    writeMapping(QStringLiteral("deck.xml"), mappingText(QStringLiteral("Deck A")));
    makeTab();
    table()->setCurrentCell(0, 0);
    button("_delMIDIMapPushButton")->click();
    // Apply writes the file with only "Fader" left in it.
    tab->apply();
    mapping_test::MappingSet written;
    ASSERT_TRUE(written.load(tab->file_path(), deck));
    ASSERT_EQ(written.actions.size(), 1);
    EXPECT_EQ(written.actions.at(0).control.name, QStringLiteral("Fader"));

    // Two unsaved rows and learn mode switched on. Cancel drops both rows and switches learn mode
    // off.
    button("_addMIDIMapPushButton")->click();
    button("_addMIDIMapPushButton")->click();
    global_settings.learn_mode = true;
    tab->cancel();
    EXPECT_EQ(bindingsOf(deck).size(), 1);
    EXPECT_EQ(table()->rowCount(), 1);
    EXPECT_FALSE(global_settings.learn_mode);
}

TEST_F(BindingEditor, FactorySettingsReloadTheControllersFile)
{
    writeMapping(QStringLiteral("deck.xml"), mappingText(QStringLiteral("Deck A"), QStringLiteral("Factory")));
    const QString chosen = userMappingPath(QStringLiteral("chosen.xml"));
    mapping_test::writeFile(chosen, mappingText(QStringLiteral("Other"), QStringLiteral("Chosen")));
    makeTab(chosen);
    button("_addMIDIMapPushButton")->click();
    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);
    {
        // No refuses the reload: the bindings, two from the file plus the added one, stay as they
        // are.
        ScriptedModals modals({ScriptedModals::answerBox(QMessageBox::No)});
        button("_factoryMIDIMapPushButton")->click();
        ASSERT_EQ(modals.done(), 1u);
        EXPECT_TRUE(modals.boxTexts().first().contains(QStringLiteral("return to factory settings?")));
    }
    EXPECT_EQ(bindingsOf(deck).size(), 3) << "No changes nothing";
    EXPECT_EQ(midiNotices(notices), 0);
    {
        // Yes reloads the file that names "Deck A" in place of the chosen one.
        ScriptedModals modals({ScriptedModals::answerBox(QMessageBox::Yes)});
        button("_factoryMIDIMapPushButton")->click();
        ASSERT_EQ(modals.done(), 1u);
    }
    EXPECT_EQ(midiNotices(notices), 1);
    EXPECT_TRUE(QFileInfo(tab->file_path()) == QFileInfo(userMappingPath(QStringLiteral("deck.xml"))));
    EXPECT_EQ(edit("_mappingNameLineEdit"), QStringLiteral("Factory"));
    EXPECT_EQ(bindingsOf(deck).size(), 2);
    tab->cancel();
    // Cancel goes back to the reloaded state, not to the state before it.
    EXPECT_EQ(bindingsOf(deck).size(), 2) << "the reload is the saved state";
}

TEST_F(BindingEditor, ImportTakesAGoodFileAndRefusesADamagedOne)
{
    writeMapping(QStringLiteral("deck.xml"), mappingText(QStringLiteral("Deck A")));
    makeTab();
    const QString damaged = userMappingPath(QStringLiteral("damaged.xml"));
    // The XML is cut off mid-tag.
    mapping_test::writeFile(damaged, "<!DOCTYPE VivoZI><midi><midi-device><control name=\"X\"");
    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);
    {
        // The damaged file is picked, and its error box is answered Ok.
        ScriptedModals modals({ScriptedModals::chooseFile(damaged), ScriptedModals::answerBox(QMessageBox::Ok)});
        button("_ImportMIDIMapPushButton")->click();
        ASSERT_EQ(modals.done(), 2u);
        EXPECT_TRUE(modals.boxTexts().first().contains(QStringLiteral("damaged.xml")));
    }
    EXPECT_EQ(bindingsOf(deck).size(), 2) << "the running bindings stay";
    EXPECT_EQ(tab->controls().size(), 2);
    EXPECT_TRUE(tab->file_path().endsWith(QStringLiteral("deck.xml")));

    const QString other = dj::get_user_directory() + QStringLiteral("/imported.xml");
    mapping_test::MappingSet set;
    ASSERT_TRUE(set.load(userMappingPath(QStringLiteral("deck.xml")), deck));
    // The imported file has one binding fewer and a different map name.
    set.actions.removeLast();
    set.header.mapName = QStringLiteral("Imported");
    set.header.filePath = other;
    ASSERT_TRUE(set.save(other, deck, &set.header));
    {
        ScriptedModals modals({ScriptedModals::chooseFile(other)});
        button("_ImportMIDIMapPushButton")->click();
        ASSERT_EQ(modals.done(), 1u);
    }
    EXPECT_EQ(midiNotices(notices), 0);
    EXPECT_EQ(bindingsOf(deck).size(), 1);
    EXPECT_EQ(table()->rowCount(), 1);
    // Only the bindings are imported; the tab's header keeps "Deck map".
    EXPECT_EQ(edit("_mappingNameLineEdit"), QStringLiteral("Deck map")) << "the header stays";
    EXPECT_EQ(global_settings.controller_mappings.get().value(deck).mapName, QStringLiteral("Deck map"));
    EXPECT_EQ(tab->file_path(), other) << "apply writes the imported file";
}

TEST_F(BindingEditor, ExportWritesTheMappingAndFailedWritesAreReported)
{
    writeMapping(QStringLiteral("deck.xml"), mappingText(QStringLiteral("Deck A")));
    makeTab();
    const QString exported = dj::get_user_directory() + QStringLiteral("/exported.xml");
    {
        ScriptedModals modals({ScriptedModals::chooseFile(exported)});
        button("_ExportMIDIMapPushButton")->click();
        ASSERT_EQ(modals.done(), 1u);
    }
    mapping_test::MappingSet set;
    ASSERT_TRUE(set.load(exported, deck));
    EXPECT_EQ(set.actions, bindingsOf(deck));

    // From here on every file write reports failure.
    dj::setMappingFileCommit([](const QString&, const QByteArray&) { return false; });
    const QString refused = dj::get_user_directory() + QStringLiteral("/refused.xml");
    {
        ScriptedModals modals({ScriptedModals::chooseFile(refused), ScriptedModals::answerBox(QMessageBox::Ok)});
        button("_ExportMIDIMapPushButton")->click();
        ASSERT_EQ(modals.done(), 2u);
        EXPECT_TRUE(modals.boxTexts().first().contains(QStringLiteral("refused.xml")));
        EXPECT_TRUE(modals.boxTexts().first().contains(QStringLiteral("not written")));
    }
    {
        // Apply's write fails too, and its box names the tab's own file.
        ScriptedModals modals({ScriptedModals::answerBox(QMessageBox::Ok)});
        tab->apply();
        ASSERT_EQ(modals.done(), 1u);
        EXPECT_TRUE(modals.boxTexts().first().contains(QStringLiteral("deck.xml")));
    }
}

}  // namespace
