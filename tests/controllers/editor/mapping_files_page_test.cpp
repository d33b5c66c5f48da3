// The mapping files page over the fake MIDI back end and real mapping files
// in a temporary factory folder and the user folder: which controllers it
// offers, which files it lists for one, the buttons a selection allows, the
// header edits made in place and what apply makes of the selected file.
#include "controllers/editor/controller_list_texts.h"
#include "mapping_page_test_support.h"
#include "support/scripted_modals.h"

#include <QtCore/QFile>
#include <QtTest/QSignalSpy>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

namespace {

using namespace mapping_page_test;
using dj::global_settings;


// A mapping of a controller known only by its identity reply pattern.
QByteArray patternMapping(const QString& sysex, const QString& mapName)
{
    // Puts the identity reply pattern into the sysex attribute and the name into map-name of an
    // otherwise empty mapping. arg with two strings substitutes both in one pass.
    return QStringLiteral("<!DOCTYPE VivoZI>\n<midi sysex=\"%1\" map-name=\"%2\">\n <midi-device/>\n <midi-map/>\n</midi>\n")
        .arg(sysex, mapName)
        .toUtf8();
}

// The folders, the fake back end and the page helpers all come from MappingPageTest.
class MappingFilesPage : public MappingPageTest {};

TEST_F(MappingFilesPage, WithoutAConnectedControllerTheChooserIsEmptyAndNextDoesNothing)
{
    // A user file exists, but with no device plugged in, nothing is matched against it.
    writeMapping(QStringLiteral("deck.xml"), mappingText(QStringLiteral("Deck A")));
    openPage();
    EXPECT_EQ(deviceTable()->rowCount(), 0);
    EXPECT_FALSE(child("device_selection_frame")->isHidden());
    EXPECT_TRUE(child("mapping_frame")->isHidden());
    for (const char* hidden : {"_btnNew", "_btnDuplicate", "_btnEdit"})
        EXPECT_TRUE(button(hidden)->isHidden()) << hidden;

    // The button is handled through its pressed signal, so a press, not a full click, is what
    // triggers Next.
    QTest::mousePress(button("_btnSelectOK"), Qt::LeftButton);
    // No search is started and no controller is shown, so the chooser stays up.
    EXPECT_FALSE(finder()->isRunning());
    EXPECT_TRUE(mappingPage->shown_controller().names.isEmpty());
    EXPECT_FALSE(child("device_selection_frame")->isHidden());
    EXPECT_TRUE(child("mapping_frame")->isHidden());
}

TEST_F(MappingFilesPage, OneControllerListsExactlyItsFilesAndMarksTheOneInUse)
{
    plugDevice("Deck A");
    QString wildcard = deckReplyText;
    wildcard.replace(4, 2, QStringLiteral("??"));
    QString other = deckReplyText;
    other.replace(16, 2, QStringLiteral("77"));
    writeFactoryMapping(QStringLiteral("Factory deck.xml"), mappingText(QStringLiteral("Deck A"), QStringLiteral("F")));
    writeFactoryMapping(QStringLiteral("pattern.xml"), patternMapping(wildcard, QStringLiteral("P")));
    writeFactoryMapping(QStringLiteral("other model.xml"), patternMapping(other, QStringLiteral("O")));
    // Of the files below, the .txt file, broken.xml and stranger.xml must not be listed, even
    // though the first two name Deck A.
    writeFactoryMapping(QStringLiteral("not xml.txt"), mappingText(QStringLiteral("Deck A")));
    writeMapping(QStringLiteral("deck.xml"), mappingText(QStringLiteral("Deck A")));
    // A name list separated by | matches when one of its names is Deck A.
    writeMapping(QStringLiteral("Another deck.xml"), mappingText(QStringLiteral("Deck A|Deck Z"), QStringLiteral("A")));
    writeMapping(QStringLiteral("broken.xml"), "<midi name=\"Deck A\"");
    writeMapping(QStringLiteral("stranger.xml"), mappingText(QStringLiteral("Stranger")));

    openPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listShown(); }, kWait));
    EXPECT_TRUE(child("device_selection_frame")->isHidden()) << "no chooser for one controller";
    EXPECT_EQ(mappingPage->shown_controller().names, QStringList{QStringLiteral("Deck A")});
    EXPECT_EQ(rowFiles(), (QStringList{QStringLiteral("Factory deck.xml"), QStringLiteral("pattern.xml"),
                                       QStringLiteral("Another deck.xml"), QStringLiteral("deck.xml")}))
        << "factory files first, each folder by name ignoring case";
    // There is one state per row, and all are 0 while no header is edited.
    EXPECT_EQ(mappingPage->row_states(), QVector<int>(4, 0));

    // Deck A's configured mapping is deck.xml, and that row is the one marked in use.
    const QString inUse = global_settings.controller_mappings.get().value(deckNamed(QStringLiteral("Deck A"))).filePath;
    EXPECT_EQ(QFileInfo(inUse).fileName(), QStringLiteral("deck.xml"));
    EXPECT_EQ(inUseRow(), rowOf(QStringLiteral("deck.xml")));

    QTableWidget* table = mappingTable();
    ASSERT_EQ(table->rowCount(), 4);
    // The columns come from each file's map-name and description attributes; the pattern file has
    // no description.
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("F"));
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Two decks"));
    EXPECT_EQ(table->item(1, 1)->text(), QString());
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("Name"));
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QStringLiteral("Description"));
}

TEST_F(MappingFilesPage, SeveralControllersOfferAChooserAndALaterRequestWins)
{
    plugDevice("Deck A");
    plugDevice("Deck B");
    // A device with an empty name, which the chooser leaves out.
    plugDevice("");
    writeMapping(QStringLiteral("a.xml"), mappingText(QStringLiteral("Deck A")));
    writeMapping(QStringLiteral("b.xml"), mappingText(QStringLiteral("Deck B")));
    openPage();

    QTableWidget* devices = deviceTable();
    ASSERT_EQ(devices->rowCount(), 2) << "one configured model, two devices; a nameless one is left out";
    EXPECT_EQ(devices->item(0, 0)->text(), QStringLiteral("Deck A"));
    EXPECT_EQ(devices->item(1, 0)->text(), QStringLiteral("Deck B"));
    EXPECT_EQ(devices->currentRow(), 0);
    EXPECT_FALSE(child("device_selection_frame")->isHidden());
    EXPECT_FALSE(finder()->isRunning()) << "nothing is searched before Next";

    // Next hides the chooser and starts the search for the selected row, Deck A.
    QTest::mousePress(button("_btnSelectOK"), Qt::LeftButton);
    EXPECT_TRUE(child("device_selection_frame")->isHidden());
    // A second request while the first search may still run.
    devices->selectRow(1);
    // The slot is called directly while the first search may still run. Only the later request's
    // result, Deck B, is shown.
    mappingPage->on__btnSelectOK_pressed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listShown(); }, kWait));
    EXPECT_EQ(mappingPage->shown_controller().names, QStringList{QStringLiteral("Deck B")});
    EXPECT_EQ(rowFiles(), QStringList{QStringLiteral("b.xml")});

    // Showing the page again starts with the chooser.
    window()->hide_settings(false);
    window()->show_settings(false);
    EXPECT_FALSE(child("device_selection_frame")->isHidden());
    EXPECT_TRUE(child("mapping_frame")->isHidden());
}

TEST_F(MappingFilesPage, ASelectedFactoryFileCannotBeDeletedNorAMissingOneEdited)
{
    plugDevice("Deck A");
    writeFactoryMapping(QStringLiteral("factory.xml"), mappingText(QStringLiteral("Deck A")));
    writeMapping(QStringLiteral("deck.xml"), mappingText(QStringLiteral("Deck A")));
    writeMapping(QStringLiteral("gone.xml"), mappingText(QStringLiteral("Deck A")));
    openPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listShown(); }, kWait));
    // One factory row and two user rows.
    ASSERT_EQ(rows().size(), 3);

    select(QStringLiteral("factory.xml"));
    // A factory file cannot be deleted, but it can still be edited.
    EXPECT_FALSE(button("_btnDelete")->isEnabled());
    EXPECT_TRUE(button("_btnEdit")->isEnabled());
    select(QStringLiteral("deck.xml"));
    EXPECT_TRUE(button("_btnDelete")->isEnabled());
    EXPECT_TRUE(button("_btnEdit")->isEnabled());
    // The file is removed after listing, so its row remains while the file is gone. It can be
    // deleted from the list but no longer edited.
    ASSERT_TRUE(QFile::remove(userMappingPath(QStringLiteral("gone.xml"))));
    select(QStringLiteral("gone.xml"));
    EXPECT_TRUE(button("_btnDelete")->isEnabled());
    EXPECT_FALSE(button("_btnEdit")->isEnabled()) << "a file that cannot be written";
}

TEST_F(MappingFilesPage, InPlaceEditsRewriteOnlyTheHeaderAtEachApply)
{
    plugDevice("Deck A");
    // The version attribute is removed so the apply below shows that it comes back, empty.
    const QByteArray original = replaced(mappingText(QStringLiteral("Deck A")), " version=\"1.2\"", "");
    writeMapping(QStringLiteral("deck.xml"), original);
    const QString path = userMappingPath(QStringLiteral("deck.xml"));
    openPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listShown(); }, kWait));
    ASSERT_EQ(rows().size(), 1);

    // A non-ASCII name and a description with angle brackets check how apply encodes and escapes
    // them. The row is marked edited at once.
    mappingTable()->item(0, 0)->setText(QStringLiteral("Renamed é"));
    EXPECT_EQ(mappingPage->row_states(), QVector<int>{1});
    mappingTable()->item(0, 1)->setText(QStringLiteral("New <description>"));
    EXPECT_EQ(rows().at(0).mapName, QStringLiteral("Renamed é"));
    EXPECT_EQ(rows().at(0).description, QStringLiteral("New <description>"));
    EXPECT_EQ(mapping_test::readFile(path), original) << "nothing is written before apply";

    // The row stays marked edited after an apply, so each pass must write the header again.
    for (int apply = 0; apply < 2; ++apply) {
        SCOPED_TRACE(apply);
        EXPECT_TRUE(mappingPage->apply_settings());
        const QByteArray written = mapping_test::readFile(path);
        QDomDocument document;
        // Parsing the written file shows that the escaped description and the non-ASCII name read
        // back exactly as set.
        ASSERT_TRUE(document.setContent(written));
        const QDomElement root = document.documentElement();
        EXPECT_EQ(root.attribute(QStringLiteral("map-name")), QStringLiteral("Renamed é"));
        EXPECT_EQ(root.attribute(QStringLiteral("description")), QStringLiteral("New <description>"));
        EXPECT_TRUE(root.hasAttribute(QStringLiteral("version")));
        EXPECT_EQ(root.attribute(QStringLiteral("version")), QString());
        // Apart from the header, the written file matches the original.
        EXPECT_EQ(withoutHeader(written), withoutHeader(original));
        EXPECT_TRUE(written.contains("\n <picture>")) << "indented by one blank";
        EXPECT_EQ(mappingPage->row_states(), QVector<int>{1});
        mapping_test::writeFile(path, original);  // the second apply writes again
    }
}

TEST_F(MappingFilesPage, AHeaderThatCannotBeRewrittenLeavesTheFileAndSaysSo)
{
    plugDevice("Deck A");
    writeMapping(QStringLiteral("deck.xml"), mappingText(QStringLiteral("Deck A")));
    const QString path = userMappingPath(QStringLiteral("deck.xml"));
    openPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listShown(); }, kWait));
    mappingTable()->item(0, 0)->setText(QStringLiteral("Renamed"));

    // The cases are a file whose XML is cut short, and a valid file whose commit is made to fail.
    struct Case {
        const char* name;
        QByteArray file;
        bool commitFails;
    };
    const Case cases[] = {
        {"damaged", "<midi name=\"Deck A\" map-name=\"x\"><picture>", false},
        {"failed commit", mappingText(QStringLiteral("Deck A")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mapping_test::writeFile(path, c.file);
        int commits = 0;
        // Replaces the file commit with a counter; returning false makes the write fail.
        dj::setMappingFileCommit([&](const QString&, const QByteArray&) {
            ++commits;
            return !c.commitFails;
        });
        // The one expected message box is answered with Ok.
        orvane::test::ScriptedModals modals({orvane::test::ScriptedModals::answerBox(QMessageBox::Ok)});
        // Apply still reports success. The failure is shown only in the box, the file keeps its
        // bytes and the row stays edited.
        EXPECT_TRUE(mappingPage->apply_settings());
        EXPECT_EQ(modals.done(), 1u);
        ASSERT_EQ(modals.boxTexts().size(), 1);
        EXPECT_TRUE(modals.boxTexts().first().contains(QStringLiteral("could not be changed")));
        // The damaged file never reaches the commit; the failing commit is tried once.
        EXPECT_EQ(commits, c.commitFails ? 1 : 0);
        EXPECT_EQ(mapping_test::readFile(path), c.file);
        EXPECT_EQ(mappingPage->row_states(), QVector<int>{1});
    }
}

class MappingFilesPageApply : public MappingPageTest {};

TEST_F(MappingFilesPageApply, AnotherFileBecomesTheControllersMappingAndItsStoredPair)
{
    plugDevice("Deck A");
    writeMapping(QStringLiteral("deck.xml"), mappingText(QStringLiteral("Deck A")));
    // A file name containing %, ; and | tests how the pair list stores a path.
    const QString oddName = QStringLiteral("a odd %41;x|y.xml");
    // This file's action differs from deck.xml's, so the loaded bindings show which file is in
    // use.
    writeMapping(oddName, replaced(mappingText(QStringLiteral("Deck A"), QStringLiteral("Odd")), "action=play",
                                   "action=cue_play"));
    const dj::console_id deck = deckNamed(QStringLiteral("Deck A"));
    openPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listShown(); }, kWait));
    ASSERT_EQ(rows().size(), 2);
    ASSERT_EQ(QFileInfo(editor()->file_path()).fileName(), QStringLiteral("deck.xml"));
    ASSERT_EQ(bindingsOf(deck).size(), 2);
    // The action of the first binding loaded from deck.xml, compared after the switch.
    const dj::UIActionEnum play = bindingsOf(deck).first().action;

    select(oddName);
    const QString oddPath = rows().at(rowOf(oddName)).filePath;
    // Counts the settings_changed notices about MIDI, through midiNotices.
    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);
    // Applying another file makes it the editor's file, reloads the controller's bindings, records
    // its map name and sends one notice.
    EXPECT_TRUE(mappingPage->apply_settings());
    EXPECT_EQ(midiNotices(notices), 1);
    EXPECT_EQ(editor()->file_path(), oddPath);
    ASSERT_EQ(bindingsOf(deck).size(), 2);
    EXPECT_NE(bindingsOf(deck).first().action, play) << "the controller acts by the new file";
    EXPECT_EQ(global_settings.controller_mappings.get().value(deck).mapName, QStringLiteral("Odd"));

    const QString stored = dj::settings_manager::instance()->get_property(dj::SETTINGS_midi,
                                                                          QStringLiteral("midi-device-map-pairs"));
    // The name's %41; sequence does not appear as typed in the stored pairs text. Reading the text
    // back through the controller list page still gives the path.
    EXPECT_FALSE(stored.contains(QStringLiteral("%41;"))) << stored.toStdString();
    page->load_settings(false);
    EXPECT_EQ(page->mapping_file_of(deck), oddPath) << "read back through the controller list page";

    // Apply with the file in use writes pending header edits only.
    dj::settings_manager::instance()->set_property(dj::SETTINGS_midi, QStringLiteral("midi-device-map-pairs"),
                                                   QString());
    global_settings.controller_actions.update([&](auto& map) { map[deck] = {}; });
    mappingTable()->item(rowOf(oddName), 1)->setText(QStringLiteral("Edited"));
    select(oddName);
    notices.clear();
    // With the file already in use, apply only saves the edited description: no notice, no reload
    // and no pairs written.
    EXPECT_TRUE(mappingPage->apply_settings());
    EXPECT_EQ(midiNotices(notices), 0);
    EXPECT_TRUE(bindingsOf(deck).isEmpty()) << "not loaded again";
    EXPECT_TRUE(dj::settings_manager::instance()
                    ->get_property(dj::SETTINGS_midi, QStringLiteral("midi-device-map-pairs"))
                    .isEmpty());
    EXPECT_EQ(dj::settings_mapping::get_mapping_from_path(oddPath).description, QStringLiteral("Edited"));
}

TEST_F(MappingFilesPageApply, WithoutSelectionOrTabTheHubAndThePairsStillFollow)
{
    plugDevice("Deck A");
    writeMapping(QStringLiteral("deck.xml"), mappingText(QStringLiteral("Deck A")));
    writeMapping(QStringLiteral("another.xml"), mappingText(QStringLiteral("Deck A"), QStringLiteral("Other")));
    const dj::console_id deck = deckNamed(QStringLiteral("Deck A"));
    openPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listShown(); }, kWait));
    ASSERT_EQ(QFileInfo(editor()->file_path()).fileName(), QStringLiteral("deck.xml"));
    // Clearing both the selection and the current cell leaves apply no file to switch to.
    mappingTable()->clearSelection();
    mappingTable()->setCurrentCell(-1, -1);
    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);
    EXPECT_TRUE(mappingPage->apply_settings()) << "no selection";
    EXPECT_EQ(midiNotices(notices), 0);

    // The tabs go (the controller is no longer configured); apply still
    // makes the file current for the next start.
    page.reset();
    select(QStringLiteral("another.xml"));
    const QString other = rows().at(rowOf(QStringLiteral("another.xml"))).filePath;
    // The selected file still becomes the controller's mapping, with one notice.
    EXPECT_TRUE(mappingPage->apply_settings());
    EXPECT_EQ(midiNotices(notices), 1);
    EXPECT_EQ(global_settings.controller_mappings.get().value(deck).filePath, other);
    // mergeMappingFiles parses the stored pairs text into this map, which must give the new path
    // for the controller.
    dj::SlowMap<dj::console_id, QString> pairs;
    dj::controller_lists::mergeMappingFiles(
        dj::settings_manager::instance()->get_property(dj::SETTINGS_midi, QStringLiteral("midi-device-map-pairs")),
        pairs);
    EXPECT_EQ(pairs.value(deck), other);
}

}  // namespace
