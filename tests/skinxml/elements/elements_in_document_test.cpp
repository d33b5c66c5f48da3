// The browser, rhythm, song position and scratch elements inside a skin
// document: a file that holds every attribute of the four kinds reads back
// to the same fields after one write, and hostile values load, save and
// reload.
#include "skinxml/elements/skin_element_checks.h"

#include "skinxml/elements/browser.h"
#include "skinxml/elements/element_factory.h"
#include "skinxml/elements/rhythm.h"
#include "skinxml/elements/scratch.h"
#include "skinxml/elements/songpos.h"
#include "skinxml/fuzz/skin_document_fuzz_body.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

namespace {

namespace elem = element_test;
using dj::model::skin;

// Path of a named seed file in the fuzz corpus folder given by the
// ORVANE_SKIN_DOCUMENT_FUZZ_CORPUS macro.
QString fourKindsSeed(const char* name)
{
    return QDir(QStringLiteral(ORVANE_SKIN_DOCUMENT_FUZZ_CORPUS)).filePath(QLatin1String(name));
}

// The records of every element of the document's top level, one list each.
QList<QStringList> recordsOfTopLevel(const skin& document)
{
    // A top-level node with no element still adds a one-line list, so two documents' lists keep
    // the same count and indices.
    QList<QStringList> all;
    const dj::model::element_node& root = document.root_node();
    for (int i = 0; i < root.child_count(); ++i) {
        dj::model::control* element = root.child(i).element();
        all.append(element ? elem::recordText(*element) : QStringList{QStringLiteral("no element")});
    }
    return all;
}

// `path` read, written and read again into `again`.
void readWrittenRead(const QString& path, skin& first, skin& again)
{
    // The folder and the saved file are removed when this function returns, after `again` has read
    // the file. A failing ASSERT returns only from this helper, so the calling test continues with
    // whatever the documents hold.
    QTemporaryDir folder;
    ASSERT_TRUE(first.load_xml(path, true, nullptr, nullptr, nullptr, false)) << path.toStdString();
    const QString saved = folder.filePath(QStringLiteral("saved.xml"));
    ASSERT_TRUE(first.save_xml(saved));
    ASSERT_TRUE(again.load_xml(saved, true, nullptr, nullptr, nullptr, false));
}

// One seed uses the current attribute names and the other the older ones. Each must give four
// top-level elements whose records match after one save and reload. Each element is then compared
// with a new element of its kind, so a file read as nothing but defaults fails.
TEST(ElementsInDocument, EveryAttributeOfTheFourKindsReadsBackAfterOneWrite)
{
    for (const char* name : {"four_kinds_every_attribute", "four_kinds_older_names"}) {
        skin first;
        skin again;
        readWrittenRead(fourKindsSeed(name), first, again);
        const QList<QStringList> records = recordsOfTopLevel(first);
        ASSERT_EQ(records.size(), 4) << name;
        const QList<QStringList> reread = recordsOfTopLevel(again);
        ASSERT_EQ(reread.size(), records.size()) << name;
        for (int i = 0; i < records.size(); ++i)
            EXPECT_EQ(reread[i].join(u'\n').toStdString(), records[i].join(u'\n').toStdString()) << name << " " << i;
        // Each element read something beyond a new element's defaults.
        const dj::model::element_node& root = first.root_node();
        for (int i = 0; i < root.child_count(); ++i) {
            // make_element builds a new element of the node's kind, and Owned releases it at the
            // end of the iteration.
            const elem::Owned<dj::model::control> fresh(
                dj::model::make_element(dj::UIElementsEnum(root.child(i).kind())));
            ASSERT_NE(fresh.get(), nullptr);
            EXPECT_NE(elem::recordText(*fresh), records[i]) << name << " " << i;
        }
    }
}

// checkInput is the body the fuzzer runs on each input. All three seeds, the hostile one included,
// must pass it as stored. An empty read means the seed file was not found.
TEST(ElementsInDocument, TheSeedsOfTheFourKindsKeepTheDocumentsPromises)
{
    for (const char* name : {"four_kinds_every_attribute", "four_kinds_older_names", "four_kinds_hostile"}) {
        const QByteArray bytes = skin_test::readFile(fourKindsSeed(name));
        ASSERT_FALSE(bytes.isEmpty()) << name;
        EXPECT_TRUE(skin_document_fuzz::checkInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                   std::size_t(bytes.size())))
            << name;
    }
}

// A skin file of one element of each hostile row.
QByteArray fourKindsHostileFile(const QByteArray& element) { return "<!DOCTYPE SkinML>\n<skin>" + element + "</skin>"; }

// Each hostile row is wrapped in a minimal skin file and passed to the fuzz body. The first row is
// then also loaded, saved and reloaded through real files.
TEST(ElementsInDocument, HostileValuesLoadSaveAndReload)
{
    // Sixty cbg1 levels inside cue1 put the single cbg-size at depth 62 below the rhythm.
    const QByteArray deep =
        QByteArray("<cbg1>").repeated(60) + "<cbg-size width='9' height='9'/>" + QByteArray("</cbg1>").repeated(60);
    // The font text is 64 KiB long: the 7 characters of "Family " followed by 64*1024-7 letters.
    const QByteArray longFont = QByteArray("Family ").append(QByteArray(64 * 1024 - 7, 'f'));
    const QByteArray longColour = "#" + QByteArray(9999, 'a');
    // The rows cover deep nesting, sizes of INT_MAX, font and colour texts in both current
    // attributes and cue attributes, and a mask-rect at INT_MAX and INT_MIN.
    const QByteArray rows[] = {
        "<rhythm><cue1>" + deep + "</cue1></rhythm>",
        "<songpos><cue-size width='2147483647' height='2147483647'/></songpos>",
        "<rhythm><cue1><cue-size width='2147483647' height='2147483647'/></cue1></rhythm>",
        "<browser main-font='" + longFont + "' options-font='" + longFont + "'/>",
        "<browser main-font-color='" + longColour + "' background-color='" + longColour + "'/>",
        "<rhythm graph-color1='" + longColour + "'><cue2 cue-font='" + longFont + "' cue-font-color='" + longColour +
            "'/></rhythm>",
        "<scratch><mask-rect x='2147483647' y='-2147483648' width='2147483647' height='2147483647'/></scratch>",
    };
    for (const QByteArray& row : rows) {
        const QByteArray file = fourKindsHostileFile(row);
        EXPECT_TRUE(skin_document_fuzz::checkInput(reinterpret_cast<const std::uint8_t*>(file.constData()),
                                                   std::size_t(file.size())))
            << row.left(80).toStdString();
    }

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("deep.xml"));
    ASSERT_TRUE(skin_test::writeFile(path, fourKindsHostileFile(rows[0])));
    skin first;
    skin again;
    readWrittenRead(path, first, again);
    // The dynamic_cast gives null if the first reread element is not a rhythm, and ASSERT_NE
    // reports that case.
    auto* element = dynamic_cast<dj::model::rhythm*>(again.root_node().child(0).element());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->cbg(0), dj::model::rhythm_cbg());  // only its own children are read
}

}  // namespace
