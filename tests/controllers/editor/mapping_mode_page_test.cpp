// Mapping mode as the mapping files page drives it through the change hub,
// with a stand-in for the on-screen editor: Edit hands over the file's data
// and hides the settings window; the end writes the edit (or not), gives it
// to the controller when the file is the one its tab writes, and shows the
// window again.
#include "controllers/mapping/mapping_file.h"
#include "controllers/types/mapping_data.h"
#include "mapping_page_test_support.h"
#include "support/scripted_modals.h"

#include <QtTest/QSignalSpy>

namespace {

using namespace mapping_page_test;
using dj::global_settings;


// Stands in for the browser view: takes the data mapping mode starts with
// and drops the last binding of it, as an edit on screen would.
class StandInEditor : public QObject {
public:
    StandInEditor()
    {
        connect(&global_settings, &dj::app_settings::mapping_mode_changed, this, [this](dj::MappingData* data) {
            received = data;
            ++starts;
            learnModeAtStart = global_settings.learn_mode;
            if (data) {
                id = data->id;
                path = data->mappingInfo.filePath;
                bindings = int(data->actions.size());
                controls = int(data->controls.size());
                if (!data->actions.isEmpty())
                    data->actions.removeLast();
            }
        });
    }
    dj::MappingData* received = nullptr;
    int starts = 0;
    bool learnModeAtStart = false;
    dj::console_id id;
    QString path;
    int bindings = 0;
    int controls = 0;
};

// The bindings that the file at `path` holds for `id`; -1 when it does not read.
int fileBindings(const QString& path, const dj::console_id& id)
{
    mapping_test::MappingSet set;
    return set.load(path, id, false) ? int(set.actions.size()) : -1;
}

class MappingModeFromPage : public MappingPageTest {
protected:
    void SetUp() override
    {
        MappingPageTest::SetUp();
        plugDevice("Deck A");
        writeMapping(QStringLiteral("deck.xml"), mappingText(QStringLiteral("Deck A")));
        writeMapping(QStringLiteral("another.xml"), mappingText(QStringLiteral("Deck A"), QStringLiteral("Other")));
        openPage();
        ASSERT_TRUE(QTest::qWaitFor([&] { return listShown(); }, kWait));
        ASSERT_EQ(rows().size(), 2);
        ASSERT_EQ(QFileInfo(editor()->file_path()).fileName(), QStringLiteral("deck.xml"));
        // The tab's file as its own writer writes it, to compare bytes later.
        editor()->apply();
    }
    bool windowShown() const { return window() && window()->isVisible(); }
    const dj::console_id deck = deckNamed(QStringLiteral("Deck A"));
};

TEST_F(MappingModeFromPage, ACompletedEditOfTheTabsFileReachesTheFileTheTabAndTheHub)
{
    StandInEditor stand;
    select(QStringLiteral("deck.xml"));
    const QString path = rows().at(rowOf(QStringLiteral("deck.xml"))).filePath;
    mappingPage->on__btnEdit_pressed();
    ASSERT_EQ(stand.starts, 1);
    EXPECT_TRUE(stand.learnModeAtStart);
    EXPECT_TRUE(global_settings.learn_mode);
    EXPECT_FALSE(windowShown());
    EXPECT_TRUE(stand.id == deck);
    EXPECT_EQ(stand.path, path);
    EXPECT_EQ(stand.bindings, 2);
    EXPECT_EQ(stand.controls, 2);
    EXPECT_EQ(mappingPage->pending_selection(), path);
    mappingPage->on__btnEdit_pressed();
    EXPECT_EQ(stand.starts, 1) << "one mapping at a time";

    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);
    emit global_settings.mapping_mode_finished(true);
    EXPECT_FALSE(global_settings.learn_mode);
    EXPECT_TRUE(windowShown());
    EXPECT_EQ(mappingPage->mapping_data(), nullptr);
    EXPECT_EQ(fileBindings(path, deck), 1);
    EXPECT_EQ(bindingsOf(deck).size(), 1);
    EXPECT_EQ(midiNotices(notices), 1);
    editor()->cancel();  // what the window's Cancel does to the tab
    EXPECT_EQ(bindingsOf(deck).size(), 1) << "the edit is the tab's saved state";

    // The page is shown again and selects the edited file when the list comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listShown() && mappingPage->pending_selection().isEmpty(); }, kWait));
    EXPECT_EQ(mappingTable()->currentRow(), rowOf(QStringLiteral("deck.xml")));
}

TEST_F(MappingModeFromPage, AnEditOfAnotherFileChangesOnlyThatFile)
{
    StandInEditor stand;
    const QString own = editor()->file_path();
    const QByteArray ownBytes = mapping_test::readFile(own);
    select(QStringLiteral("another.xml"));
    const QString other = rows().at(rowOf(QStringLiteral("another.xml"))).filePath;
    mappingPage->on__btnEdit_pressed();
    ASSERT_EQ(stand.starts, 1);
    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);
    emit global_settings.mapping_mode_finished(true);
    EXPECT_EQ(fileBindings(other, deck), 1);
    EXPECT_EQ(bindingsOf(deck).size(), 2) << "the controller keeps its own file's bindings";
    EXPECT_EQ(midiNotices(notices), 0);
    editor()->apply();  // an Ok with the controller list page
    EXPECT_EQ(mapping_test::readFile(own), ownBytes);
    EXPECT_EQ(editor()->file_path(), own);
}

TEST_F(MappingModeFromPage, ACancelledEditWritesNothing)
{
    StandInEditor stand;
    select(QStringLiteral("deck.xml"));
    const QString path = rows().at(rowOf(QStringLiteral("deck.xml"))).filePath;
    const QByteArray before = mapping_test::readFile(path);
    mappingPage->on__btnEdit_pressed();
    ASSERT_EQ(stand.starts, 1);
    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);
    emit global_settings.mapping_mode_finished(false);
    EXPECT_FALSE(global_settings.learn_mode);
    EXPECT_TRUE(windowShown());
    EXPECT_EQ(mappingPage->mapping_data(), nullptr);
    EXPECT_EQ(mapping_test::readFile(path), before);
    EXPECT_EQ(bindingsOf(deck).size(), 2);
    EXPECT_EQ(midiNotices(notices), 0);
    emit global_settings.mapping_mode_finished(true);
    EXPECT_EQ(mapping_test::readFile(path), before) << "an end without an edit running does nothing";
}

TEST_F(MappingModeFromPage, FilesThatDoNotReadOrWriteAreReported)
{
    StandInEditor stand;
    select(QStringLiteral("another.xml"));
    const QString other = rows().at(rowOf(QStringLiteral("another.xml"))).filePath;
    {
        mapping_test::writeFile(other, "<midi name=\"Deck A\"><midi-device>");
        orvane::test::ScriptedModals modals({orvane::test::ScriptedModals::answerBox(QMessageBox::Ok)});
        mappingPage->on__btnEdit_pressed();
        EXPECT_EQ(stand.starts, 0);
        EXPECT_FALSE(global_settings.learn_mode);
        EXPECT_TRUE(windowShown());
        ASSERT_EQ(modals.boxTexts().size(), 1);
        EXPECT_TRUE(modals.boxTexts().first().contains(QStringLiteral("could not be read")));
    }
    writeMapping(QStringLiteral("another.xml"), mappingText(QStringLiteral("Deck A"), QStringLiteral("Other")));
    const QByteArray before = mapping_test::readFile(other);
    mappingPage->on__btnEdit_pressed();
    ASSERT_EQ(stand.starts, 1);
    dj::setMappingFileCommit([](const QString&, const QByteArray&) { return false; });
    orvane::test::ScriptedModals modals({orvane::test::ScriptedModals::answerBox(QMessageBox::Ok)});
    emit global_settings.mapping_mode_finished(true);
    ASSERT_EQ(modals.boxTexts().size(), 1);
    EXPECT_TRUE(modals.boxTexts().first().contains(QStringLiteral("was not written")));
    EXPECT_TRUE(modals.boxTexts().first().contains(QStringLiteral("another.xml")));
    EXPECT_EQ(mapping_test::readFile(other), before);
    EXPECT_FALSE(global_settings.learn_mode);
    EXPECT_EQ(mappingPage->mapping_data(), nullptr);
}

TEST_F(MappingModeFromPage, WithoutAnEditorInstalledTheBrowserEndsItAtOnce)
{
    // A receiver that ends mapping mode inside the start signal, as the
    // browser view does while no mapping editor can be made.
    QObject receiver;
    QObject::connect(&global_settings, &dj::app_settings::mapping_mode_changed, &receiver,
                     [](dj::MappingData*) { emit global_settings.mapping_mode_finished(false); });
    select(QStringLiteral("deck.xml"));
    mappingPage->on__btnEdit_pressed();
    EXPECT_FALSE(global_settings.learn_mode);
    EXPECT_TRUE(windowShown());
    EXPECT_EQ(mappingPage->mapping_data(), nullptr);
}

}  // namespace
