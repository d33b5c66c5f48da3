// The mapping files page's file operations over real files in the user
// folder: Delete with its question, Import of good, foreign, hostile and
// failing files, and the names that New and Duplicate give.
#include "controllers/mapping/mapping_document.h"
#include "mapping_page_test_support.h"
#include "support/debug_lines.h"
#include "support/scripted_modals.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QFileDialog>

namespace {

using namespace mapping_page_test;
using orvane::test::ScriptedModals;

// A step that chooses `path` in the file dialog after noting whether the
// dialog is Qt's own (the one a user's typing and these steps can answer).
ScriptedModals::Step pickFile(const QString& path, bool& qtsOwn)
{
    // The step matches a modal of class QFileDialog and reads its DontUseNativeDialog option
    // before choosing the path. `qtsOwn` is captured by reference, so the caller's flag must
    // outlive the press that runs the step.
    return {"QFileDialog", [path, &qtsOwn](QWidget* modal) {
                qtsOwn = static_cast<QFileDialog*>(modal)->testOption(QFileDialog::DontUseNativeDialog);
                ScriptedModals::chooseFile(path).act(modal);
            }};
}

// `elsewhere` is a temporary folder outside the user mapping folder, used as the source of
// imported files.
class MappingPageFiles : public MappingPageTest {
protected:
    // Starts each test from a known state: one plugged controller with deck.xml ("In use") and
    // another.xml ("Spare"), and asserts both rows are listed before going on.
    void listDeck()
    {
        plugDevice("Deck A");
        writeMapping(QStringLiteral("deck.xml"), mappingText(QStringLiteral("Deck A"), QStringLiteral("In use")));
        writeMapping(QStringLiteral("another.xml"), mappingText(QStringLiteral("Deck A"), QStringLiteral("Spare")));
        openPage();
        ASSERT_TRUE(QTest::qWaitFor([&] { return listShown(); }, kWait));
        ASSERT_EQ(rows().size(), 2);
    }
    // Presses a page button while `modals` answers what it opens.
    void press(const char* name)
    {
        // Press and release are sent as separate events so the button receives a complete click;
        // any ScriptedModals must already exist at this point.
        QTest::mousePress(button(name), Qt::LeftButton);
        QTest::mouseRelease(button(name), Qt::LeftButton);
    }
    // Only regular files are listed, sorted by name, so before and after lists compare directly
    // and folders are left out.
    QStringList userFiles() const { return QDir(dj::user_mapping_folder()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir elsewhere;
};

TEST_F(MappingPageFiles, DeleteAsksAndRemovesTheFileAndItsRowOrKeepsBothWhenItCannot)
{
    listDeck();
    const dj::console_id deck = deckNamed(QStringLiteral("Deck A"));
    // These are the bindings before any delete. They are compared at the end to show that deleting
    // the in-use file leaves the controller's bindings as they were.
    const QList<dj::ConsoleAction> bindings = bindingsOf(deck);
    ASSERT_FALSE(bindings.isEmpty());

    select(QStringLiteral("another.xml"));
    {
        // Cancel comes first: the question must show once with the delete wording, and afterwards
        // both the row and the file must remain.
        ScriptedModals modals({ScriptedModals::clickButton("QMessageBox", QStringLiteral("Cancel"))});
        press("_btnDelete");
        EXPECT_EQ(modals.done(), 1u);
        ASSERT_EQ(modals.boxTexts().size(), 1);
        EXPECT_TRUE(modals.boxTexts().first().contains(QStringLiteral("Are you sure you want to delete")));
    }
    EXPECT_EQ(rowFiles(), (QStringList{QStringLiteral("another.xml"), QStringLiteral("deck.xml")}));
    EXPECT_TRUE(QFile::exists(userMappingPath(QStringLiteral("another.xml"))));

    // A file that cannot be removed (a folder took its place): the row stays
    // and a box names the file.
    const QString spare = userMappingPath(QStringLiteral("another.xml"));
    // The file is replaced by a non-empty folder of the same name, so removing that path fails.
    ASSERT_TRUE(QFile::remove(spare));
    ASSERT_TRUE(QDir().mkpath(spare + QStringLiteral("/inside")));
    select(QStringLiteral("another.xml"));
    {
        // Two answers are scripted: Delete on the question, then Ok on the error box that follows.
        // The second box's text must contain the file name.
        ScriptedModals modals({ScriptedModals::clickButton("QMessageBox", QStringLiteral("Delete")),
                               ScriptedModals::answerBox(QMessageBox::Ok)});
        press("_btnDelete");
        EXPECT_EQ(modals.done(), 2u);
        ASSERT_EQ(modals.boxTexts().size(), 2);
        EXPECT_TRUE(modals.boxTexts().at(1).contains(QStringLiteral("another.xml"))) << modals.boxTexts().at(1).toStdString();
    }
    EXPECT_EQ(rowFiles(), (QStringList{QStringLiteral("another.xml"), QStringLiteral("deck.xml")}));
    // A regular file is put back in place of the folder, so the later Import test finds a normal
    // another.xml.
    ASSERT_TRUE(QDir(spare).removeRecursively());
    mapping_test::writeFile(spare, mappingText(QStringLiteral("Deck A")));

    // The row in use goes with its file; the controller keeps its bindings.
    select(QStringLiteral("deck.xml"));
    {
        // Only one box is scripted, because a delete that succeeds is expected to show no error.
        ScriptedModals modals({ScriptedModals::clickButton("QMessageBox", QStringLiteral("Delete"))});
        press("_btnDelete");
        EXPECT_EQ(modals.done(), 1u);
    }
    EXPECT_EQ(rowFiles(), QStringList{QStringLiteral("another.xml")});
    // row_states shrinks along with the rows, and inUseRow becomes -1 because the in-use row is
    // gone.
    EXPECT_EQ(mappingPage->row_states().size(), 1);
    EXPECT_EQ(inUseRow(), -1);
    EXPECT_FALSE(QFile::exists(userMappingPath(QStringLiteral("deck.xml"))));
    EXPECT_EQ(bindingsOf(deck).size(), bindings.size());
    EXPECT_EQ(mappingTable()->rowCount(), 1);
}

TEST_F(MappingPageFiles, ImportCopiesOnlyTheShownControllersFilesAndNeverLosesTheOldOne)
{
    listDeck();
    const QByteArray deckText = mappingText(QStringLiteral("Deck A"), QStringLiteral("In use"));
    const QByteArray imported = mappingText(QStringLiteral("Deck A"), QStringLiteral("Imported"));
    // The file has 200 nested <a> elements inside a midi element that names Deck A. The case
    // expects it to be refused like a file of another controller.
    const QByteArray nested = "<!DOCTYPE VivoZI>\n<midi name=\"Deck A\">" + QByteArray(200, '<').replace('<', "<a>") +
                              QByteArray(200, '>').replace('>', "</a>") + "</midi>\n";
    // An internal entity supplies the controller's name, and the case expects the file to be
    // refused rather than matched through the expanded name.
    const QByteArray entities = "<!DOCTYPE midi [<!ENTITY e \"Deck A\">]>\n<midi name=\"&e;\" map-name=\"E\"/>\n";
    // Padding of kMaximumMappingFileBytes spaces pushes an otherwise valid Deck A mapping past
    // that size limit.
    const QByteArray oversized =
        replaced(imported, "</midi>", QByteArray(int(dj::kMaximumMappingFileBytes), ' ') + "</midi>");

    struct Case {
        const char* name;
        QString source;         // in the other folder, or the user folder's own
        QByteArray text;        // written there first (empty: left as it is)
        bool commitFails;
        int rowsAdded;
        const char* box;        // a word of the box shown; null: none
        QByteArray deckAfter;   // the user folder's deck.xml afterwards
    };
    const QString other = elsewhere.path();
    // The cases run in order against the state the earlier ones leave. The last one overwrites
    // deck.xml and reuses the source path of "a copy that fails", so it must stay last.
    const Case cases[] = {
        {"a file of the controller", other + QStringLiteral("/new deck.xml"), imported, false, 1, nullptr, deckText},
        {"another controller's", other + QStringLiteral("/stranger.xml"), mappingText(QStringLiteral("Stranger")),
         false, 0, "corespond", deckText},
        {"deep nesting", other + QStringLiteral("/nested.xml"), nested, false, 0, "corespond", deckText},
        {"entities", other + QStringLiteral("/entities.xml"), entities, false, 0, "corespond", deckText},
        {"oversized", other + QStringLiteral("/huge.xml"), oversized, false, 0, "corespond", deckText},
        {"a copy that fails", other + QStringLiteral("/deck.xml"), imported, true, 0, "could not be imported",
         deckText},
        {"the destination itself", userMappingPath(QStringLiteral("deck.xml")), {}, false, 0, nullptr, deckText},
        {"a same-named file", other + QStringLiteral("/deck.xml"), imported, false, 1, nullptr, imported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty text leaves the source untouched; for "the destination itself" that source is
        // the user folder's deck.xml.
        if (!c.text.isEmpty())
            mapping_test::writeFile(c.source, c.text);
        const QStringList filesBefore = userFiles();
        const qsizetype rowsBefore = rows().size();
        int commits = 0;
        // The commit hook counts its calls and fails when the case asks, otherwise passing to
        // commitMappingFile. It is reset with an empty function right after the press, so nothing
        // after the import uses the test hook.
        dj::setMappingFileCommit([&](const QString& path, const QByteArray& text) {
            ++commits;
            return !c.commitFails && dj::commitMappingFile(path, text);
        });
        bool qtsOwn = false;
        // There is one file-dialog step per case, plus an Ok answer when a box is expected. That
        // is why done() must be 2 with a box and 1 without.
        std::vector<ScriptedModals::Step> steps{pickFile(c.source, qtsOwn)};
        if (c.box)
            steps.push_back(ScriptedModals::answerBox(QMessageBox::Ok));
        ScriptedModals modals(std::move(steps));
        press("_btnImport");
        dj::setMappingFileCommit({});
        EXPECT_EQ(modals.done(), c.box ? 2u : 1u);
        // The check requires Qt's own dialog, since only that one can be answered by these steps.
        EXPECT_TRUE(qtsOwn) << "a native dialog";
        if (c.commitFails) {
            // Exactly one call means the failing import got past the content checks and reached
            // the write.
            EXPECT_EQ(commits, 1) << "the copy reached its write";
        }
        if (c.box) {
            ASSERT_EQ(modals.boxTexts().size(), 1);
            EXPECT_TRUE(modals.boxTexts().first().contains(QString::fromLatin1(c.box)))
                << modals.boxTexts().first().toStdString();
        }
        ASSERT_EQ(rows().size(), rowsBefore + c.rowsAdded);
        EXPECT_EQ(mappingTable()->rowCount(), rows().size());
        EXPECT_EQ(mapping_test::readFile(userMappingPath(QStringLiteral("deck.xml"))), c.deckAfter);
        // Sources named deck.xml are left out of this check, and the deck.xml contents check above
        // covers them.
        if (c.rowsAdded == 0 && QFileInfo(c.source).fileName() != QLatin1String("deck.xml")) {
            EXPECT_EQ(userFiles(), filesBefore) << "nothing copied";
        }
        if (c.rowsAdded == 1) {
            // The new row is appended last. It points at the source's file name inside the user
            // folder, takes its name from the imported header, and starts with state 0.
            const dj::ConsoleMapping& added = rows().last();
            const QString destination = userMappingPath(QFileInfo(c.source).fileName());
            EXPECT_EQ(added.filePath, destination);
            EXPECT_EQ(added.mapName, QStringLiteral("Imported"));
            EXPECT_EQ(mappingPage->row_states().last(), 0);
            EXPECT_EQ(mapping_test::readFile(destination), c.text);
        }
    }
    // Checked once after every case, including the failed commit: no file whose name contains
    // ".xml." is left in the user folder.
    EXPECT_TRUE(userFiles().filter(QStringLiteral(".xml.")).isEmpty()) << "no temporary file left";
}

class MappingPageNewAndDuplicate : public MappingPageFiles {
protected:
    void setRowNames(const QStringList& names)
    {
        // Edits the page's row list in place. Each row copies the first row's header so only
        // mapName differs, and update_mapping_table redraws the table from the list. The list must
        // not be empty, because first() is read.
        QList<dj::ConsoleMapping>& list = mappingPage->mapping_rows()._mappings;
        const dj::ConsoleMapping model = list.first();
        list.clear();
        for (const QString& name : names) {
            dj::ConsoleMapping header = model;
            header.mapName = name;
            list.append(header);
        }
        mappingPage->update_mapping_table();
    }
};

TEST_F(MappingPageNewAndDuplicate, NewNumbersAfterTheLargestMappingAndNeverOverwrites)
{
    listDeck();
    struct Case {
        const char* name;
        QStringList rows;
        const char* existing;  // a file already in the user folder
        const char* made;      // null: none, the limit line
    };
    // The expected names: from "Mapping 1", "Mapping 7" and "My map" the case expects "Mapping 8".
    // From "Mapping 123" it expects "Mapping 13". Lowercase "mapping 40" counts for nothing, so it
    // expects "Mapping 1". When "Mapping 8.xml" is taken, the next name is "Mapping 9". "Mapping
    // 99" makes nothing.
    const Case cases[] = {
        {"numbered rows beside a named one", {QStringLiteral("Mapping 1"), QStringLiteral("Mapping 7"), QStringLiteral("My map")},
         nullptr, "Mapping 8"},
        {"no numbered rows", {QStringLiteral("Mapping x"), QStringLiteral("Mapping")}, nullptr, "Mapping 1"},
        {"three characters at most", {QStringLiteral("Mapping 123")}, nullptr, "Mapping 13"},
        {"case matters", {QStringLiteral("mapping 40")}, nullptr, "Mapping 1"},
        {"a taken name", {QStringLiteral("Mapping 7")}, "Mapping 8.xml", "Mapping 9"},
        {"the limit", {QStringLiteral("Mapping 99")}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRowNames(c.rows);
        // The taken file gets this content, and it must read back unchanged after New runs.
        const QByteArray taken = "not to be touched";
        if (c.existing)
            mapping_test::writeFile(userMappingPath(QString::fromLatin1(c.existing)), taken);
        const QStringList filesBefore = userFiles();
        // Collects debug lines from this thread from here on, for the limit message.
        orvane::test::DebugLines lines(orvane::test::DebugLines::Threads::ThisOne);
        mappingPage->on__btnNew_pressed();
        // At the limit, nothing is added: the row count and the user files stay the same, and only
        // the debug line tells why.
        if (!c.made) {
            EXPECT_EQ(rows().size(), c.rows.size());
            EXPECT_EQ(userFiles(), filesBefore);
            EXPECT_TRUE(lines.lines().contains(
                QStringLiteral("can't create midi mapping higher than 99, rename some of the others")))
                << lines.lines().join(u'\n').toStdString();
            continue;
        }
        ASSERT_EQ(rows().size(), c.rows.size() + 1);
        const QString path = userMappingPath(QString::fromLatin1(c.made) + QStringLiteral(".xml"));
        const dj::ConsoleMapping& added = rows().last();
        EXPECT_EQ(added.mapName, QString::fromLatin1(c.made));
        EXPECT_EQ(added.filePath, path);
        EXPECT_EQ(mappingTable()->currentRow(), rows().size() - 1);
        EXPECT_EQ(mappingPage->row_states().last(), 0);
        // The written file is read back to check its header: the new name, a description naming
        // the controller, and the id of the shown controller.
        const dj::ConsoleMapping written = dj::settings_mapping::get_mapping_from_path(path);
        EXPECT_EQ(written.mapName, QString::fromLatin1(c.made));
        EXPECT_EQ(written.description, QStringLiteral("New mapping for Deck A"));
        EXPECT_TRUE(written.id == mappingPage->shown_controller());
        if (c.existing) {
            EXPECT_EQ(mapping_test::readFile(userMappingPath(QString::fromLatin1(c.existing))), taken);
        }
        // The new file is removed, so the next case sees the same user folder.
        ASSERT_TRUE(QFile::remove(path));
    }

    // Without the controller's tab nothing is written.
    page.reset();
    setRowNames({QStringLiteral("Mapping 1")});
    const QStringList filesBefore = userFiles();
    orvane::test::DebugLines lines(orvane::test::DebugLines::Threads::ThisOne);
    mappingPage->on__btnNew_pressed();
    EXPECT_EQ(rows().size(), 1);
    EXPECT_EQ(userFiles(), filesBefore);
    // Some debug line must be logged even though nothing is written.
    EXPECT_FALSE(lines.lines().isEmpty());
}

TEST_F(MappingPageNewAndDuplicate, DuplicateCopiesTheSelectedFileAndRewritesOnlyTheCopysHeader)
{
    listDeck();
    const QString deck = userMappingPath(QStringLiteral("deck.xml"));
    const QByteArray original = mapping_test::readFile(deck);
    // This file, taken on disk but with no row, makes the second round skip from 5 to 6.
    mapping_test::writeFile(userMappingPath(QStringLiteral("Duplicate 5.xml")), "taken");
    // In the first round no row is named "Duplicate N", so "Duplicate 1" is expected. In the
    // second round another.xml is renamed "Duplicate 4", the largest of 4 and 1, so 5 would
    // follow; 5 is taken on disk, hence 6.
    for (const auto& [existing, made] : std::vector<std::pair<QString, QString>>{
             {QString(), QStringLiteral("Duplicate 1")},
             {QStringLiteral("Duplicate 4"), QStringLiteral("Duplicate 6")}}) {
        SCOPED_TRACE(made.toStdString());
        if (!existing.isEmpty()) {
            QList<dj::ConsoleMapping>& list = mappingPage->mapping_rows()._mappings;
            list[rowOf(QStringLiteral("another.xml"))].mapName = existing;
            mappingPage->update_mapping_table();
        }
        select(QStringLiteral("deck.xml"));
        const qsizetype before = rows().size();
        mappingPage->on__btnDuplicate_pressed();
        ASSERT_EQ(rows().size(), before + 1);
        const QString copy = userMappingPath(made + QStringLiteral(".xml"));
        EXPECT_EQ(rows().last().filePath, copy);
        EXPECT_EQ(mappingTable()->currentRow(), rows().size() - 1);
        const QByteArray copied = mapping_test::readFile(copy);
        // Everything outside the header must be byte-identical to the source file.
        EXPECT_EQ(withoutHeader(copied), withoutHeader(original));
        const dj::ConsoleMapping header = dj::settings_mapping::get_mapping_from_path(copy);
        EXPECT_EQ(header.mapName, made);
        EXPECT_EQ(header.description, QStringLiteral("Duplicate mapping for Deck A"));
        EXPECT_EQ(mapping_test::readFile(deck), original) << "the source stays";
    }
    EXPECT_EQ(mapping_test::readFile(userMappingPath(QStringLiteral("Duplicate 5.xml"))), "taken");

    // A copy that fails (the selected file is gone) adds nothing.
    ASSERT_TRUE(QFile::remove(userMappingPath(QStringLiteral("another.xml"))));
    select(QStringLiteral("another.xml"));
    const QStringList filesBefore = userFiles();
    const qsizetype before = rows().size();
    ScriptedModals modals({ScriptedModals::answerBox(QMessageBox::Ok)});
    mappingPage->on__btnDuplicate_pressed();
    EXPECT_EQ(modals.done(), 1u);
    EXPECT_EQ(rows().size(), before);
    EXPECT_EQ(userFiles(), filesBefore);
}

}  // namespace
