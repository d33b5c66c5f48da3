// Buttons, text zones, panels and groups inside a skin document: a file
// that holds every attribute of these kinds reads, writes and reads back to
// the same XML, the older names come back under the current ones, and
// hostile values load, save and reload.
#include "skinxml/elements/button.h"
#include "skinxml/elements/element_factory.h"
#include "skinxml/elements/panel.h"
#include "skinxml/elements/skin_element_checks.h"
#include "skinxml/elements/textzone.h"
#include "skinxml/fuzz/skin_document_fuzz_body.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

namespace {

namespace bzp = element_test;
using dj::model::skin;

QString buttonsZonesPanelsSeed(const char* name)
{
    // Seed files are found by name in the corpus folder that the macro names.
    return QDir(QStringLiteral(ORVANE_SKIN_DOCUMENT_FUZZ_CORPUS)).filePath(QLatin1String(name));
}

// The records of every element of the tree, depth first, one list each.
void recordsOfTree(const dj::model::element_node& node, QList<QStringList>& all)
{
    // A node without an element still gets a one-line entry, so the lists from two documents line
    // up index by index.
    for (int i = 0; i < node.child_count(); ++i) {
        dj::model::control* element = node.child(i).element();
        all.append(element ? bzp::recordText(*element) : QStringList{QStringLiteral("no element")});
        recordsOfTree(node.child(i), all);
    }
}

QList<QStringList> recordsOf(const skin& document)
{
    QList<QStringList> all;
    recordsOfTree(document.root_node(), all);
    return all;
}

bool keepsTheDocumentsPromises(const QByteArray& bytes)
{
    // The bytes are handed to the fuzz body's checkInput unchanged, and a true result counts as
    // keeping the document's promises.
    return skin_document_fuzz::checkInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                          std::size_t(bytes.size()));
}

// `path` read into `first`, written, and the written file read into `again`;
// the text written from each.
struct Rewritten {
    QByteArray first;
    QByteArray second;
};

// The temporary folder and both saved files are removed when folder goes out of scope, after their
// text has been read into texts. EXPECT is used rather than ASSERT because gtest's fatal
// assertions need a function returning void.
Rewritten readWriteRead(const QString& path, skin& first, skin& again)
{
    QTemporaryDir folder;
    Rewritten texts;
    EXPECT_TRUE(first.load_xml(path, true, nullptr, nullptr, nullptr, false)) << path.toStdString();
    const QString saved = folder.filePath(QStringLiteral("saved.xml"));
    const QString resaved = folder.filePath(QStringLiteral("resaved.xml"));
    EXPECT_TRUE(first.save_xml(saved));
    texts.first = skin_test::readFile(saved);
    EXPECT_TRUE(again.load_xml(saved, true, nullptr, nullptr, nullptr, false));
    EXPECT_TRUE(again.save_xml(resaved));
    texts.second = skin_test::readFile(resaved);
    return texts;
}

TEST(ButtonsZonesPanelsInDocument, EveryAttributeReadsWritesAndReadsBackToTheSameXml)
{
    skin first;
    skin again;
    const Rewritten texts =
        readWriteRead(buttonsZonesPanelsSeed("buttons_zones_panels_every_attribute"), first, again);
    EXPECT_EQ(skin_test::dump(first.root_node()),
              QStringList({"group", " panel", "  button", "  textzone", "panel", " button"}));
    EXPECT_EQ(skin_test::dump(again.root_node()), skin_test::dump(first.root_node()));
    EXPECT_EQ(texts.second.toStdString(), texts.first.toStdString());
    const QList<QStringList> records = recordsOf(first);
    const QList<QStringList> reread = recordsOf(again);
    ASSERT_EQ(records.size(), 6);
    ASSERT_EQ(reread.size(), records.size());
    for (int i = 0; i < records.size(); ++i)
        EXPECT_EQ(reread[i].join(u'\n').toStdString(), records[i].join(u'\n').toStdString()) << i;

    // Every kind read something beyond a new element's defaults.
    const dj::model::element_node& group = first.root_node().child(0);
    // These are the group, the panel, the button and the textzone. Each is compared with a fresh
    // factory element of its kind, so the seed must set something on every one.
    const dj::model::element_node* kinds[] = {&group, &group.child(0), &group.child(0).child(0),
                                              &group.child(0).child(1)};
    for (const dj::model::element_node* node : kinds) {
        const bzp::Owned<dj::model::control> fresh(dj::model::make_element(dj::UIElementsEnum(node->kind())));
        ASSERT_NE(fresh.get(), nullptr);
        EXPECT_NE(bzp::recordText(*fresh), bzp::recordText(*node->element())) << node->kind();
    }

    // A few fields the file sets, as the views would read them.
    const auto* button = dynamic_cast<const dj::model::button*>(group.child(0).child(0).element());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->get_geometry(), QRect(5, 6, 40, 20));  // relative to its own start, (0, 0)
    EXPECT_EQ(button->point(dj::model::button::mask), QPoint(20, 16));
    EXPECT_EQ(button->caption().font.pixelSize(), 14);
    EXPECT_EQ(button->caption().font.weight(), QFont::Bold);
    EXPECT_FALSE(button->caption().reset_counter);
    const auto* zone = dynamic_cast<const dj::model::textzone*>(group.child(0).child(1).element());
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->channel(), -1);
    // lines()[4] is the zone's fifth line, which the seed gives a font of pixel size 20.
    EXPECT_EQ(zone->lines()[4].font.pixelSize(), 20);
    const auto* panel = dynamic_cast<const dj::model::panel*>(group.child(0).element());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->point(dj::model::panel::hidden_graphic), QPoint(10, 320));
    EXPECT_FALSE(texts.first.contains("color=\"#202020\""));
}

TEST(ButtonsZonesPanelsInDocument, OlderNamesComeBackUnderTheCurrentOnes)
{
    skin first;
    skin again;
    const Rewritten texts = readWriteRead(buttonsZonesPanelsSeed("buttons_zones_panels_older_names"), first, again);
    EXPECT_EQ(texts.second.toStdString(), texts.first.toStdString());
    // The written text must hold none of the older element or attribute names. The textzone lines
    // keep their numbered names, text1 and text3.
    for (const char* older : {"<pannel", "<up ", "<over ", "<down ", "<clipmask", "chan="})
        EXPECT_FALSE(texts.first.contains(older)) << older;
    for (const char* current : {"<text1 ", "<text3 "})  // a line keeps its own number
        EXPECT_TRUE(texts.first.contains(current)) << current;
    const dj::model::element_node& panelNode = first.root_node().child(0);
    const auto* panel = dynamic_cast<const dj::model::panel*>(panelNode.element());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->visible());
    EXPECT_EQ(panel->point(dj::model::panel::normal), QPoint(1, 1));
    EXPECT_EQ(panel->point(dj::model::panel::hidden_graphic), QPoint(7, 7));
    const auto* button = dynamic_cast<const dj::model::button*>(panelNode.child(0).element());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->triple(dj::model::button::main_triple).action, 11);
    EXPECT_EQ(button->triple(dj::model::button::main_triple).channel, 2);
    EXPECT_EQ(button->point(dj::model::button::normal), QPoint(1, 2));
    EXPECT_EQ(button->point(dj::model::button::mask), QPoint(7, 8));
    EXPECT_TRUE(button->elliptic());  // read, but not written with a rectangle of width 0
    EXPECT_FALSE(texts.first.contains("elliptic"));
    const auto* zone = dynamic_cast<const dj::model::textzone*>(panelNode.child(1).element());
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->channel(), 2);
    EXPECT_FALSE(zone->editable());
    EXPECT_TRUE(zone->capslock());
    EXPECT_EQ(zone->lines()[0].text, QStringLiteral("older first line"));
    EXPECT_FALSE(zone->lines()[0].scroll);
    const dj::model::control* group = first.root_node().child(1).element();
    ASSERT_NE(group, nullptr);
    // The second top-level element reads the geometry (0, 0, 80, 40).
    EXPECT_EQ(group->get_geometry(), QRect(0, 0, 80, 40));
}

TEST(ButtonsZonesPanelsInDocument, TheSeedsKeepTheDocumentsPromises)
{
    // Every seed, including button_long_action, must exist, be non-empty and pass checkInput.
    for (const char* name : {"buttons_zones_panels_every_attribute", "buttons_zones_panels_older_names",
                             "buttons_zones_panels_hostile", "button_long_action"}) {
        const QByteArray bytes = skin_test::readFile(buttonsZonesPanelsSeed(name));
        ASSERT_FALSE(bytes.isEmpty()) << name;
        EXPECT_TRUE(keepsTheDocumentsPromises(bytes)) << name;
    }
}

QByteArray buttonsZonesPanelsFile(const QByteArray& element)
{
    // This wraps one element in the smallest skin document the reader accepts here: the doctype
    // line and a skin root.
    return "<!DOCTYPE SkinML>\n<skin>" + element + "</skin>";
}

TEST(ButtonsZonesPanelsInDocument, HostileValuesLoadSaveAndReload)
{
    // longFont is the 7 characters "Family " plus 64 * 1024 - 7 letters, so it is exactly 65536
    // bytes.
    const QByteArray longAction(100000, 'p');
    const QByteArray longFont = QByteArray("Family ").append(QByteArray(64 * 1024 - 7, 'f'));
    // The rows hold: a channel far beyond int range, with and without a chan fallback; dx at the
    // int minimum and dy one below it; a maximal text width and font size; 60000-character values;
    // unparseable and overflowing click values; extreme pos with a relative picture; and groups
    // nested 51 deep inside the skin.
    const QByteArray rows[] = {
        "<button action='" + longAction + "'/>",
        "<button chann='99999999999'/>",
        "<textzone chann='99999999999' chan='3'/>",
        "<panel chann='99999999999'/>",
        "<button><text format='x' dx='-2147483648' dy='-2147483649' width='2147483647'/></button>",
        "<button><text format='x' font='" + longFont + "'/></button>",
        "<textzone><text2 format='x' font='" + longFont + "' size='2147483647' weight='bold'/></textzone>",
        "<button value='+99999999999999999999' leftclick='range:1e400-1e400' rightclick='" + QByteArray(60000, 'x') +
            "' dblclick='nan'/>",
        "<button><text format='" + QByteArray(60000, '%') + "' color='" + QByteArray(60000, '#') + "'/></button>",
        "<panel><pos x='+2147483647' y='-2147483648'/><normal x='+1' y='+1'/></panel>",
        "<group>" + QByteArray("<group>").repeated(50) + QByteArray("</group>").repeated(50) + "</group>",
    };
    for (const QByteArray& row : rows)
        EXPECT_TRUE(keepsTheDocumentsPromises(buttonsZonesPanelsFile(row))) << row.left(80).toStdString();

    // Read directly, without the reader's limits.
    QDomDocument document;
    ASSERT_TRUE(bool(document.setContent(QByteArray("<button action='" + longAction + "' chann='99999999999'>"
                                                    "<text format='x' dx='-2147483648' font='" +
                                                    longFont + "'/></button>"))));
    const bzp::Owned<dj::model::button> button(new dj::model::button);
    button->load(document.documentElement());
    // The 100000-character action reads as action 0, and the overlong chann as channel 0. dx keeps
    // the int minimum, both on the first read and after a write and read. The LL suffix keeps the
    // literal a long long, because 2147483648 does not fit an int before the minus is applied.
    EXPECT_EQ(button->triple(dj::model::button::main_triple).action, 0);
    EXPECT_EQ(button->triple(dj::model::button::main_triple).channel, 0);
    EXPECT_EQ(button->caption().dx, -2147483648LL);
    EXPECT_EQ(button->caption().font, QFont());  // a font no skin file could hold is no font
    const bzp::Owned<dj::model::button> again = bzp::reloaded<dj::model::button>(*button);
    EXPECT_EQ(again->caption().dx, -2147483648LL);
}

}  // namespace
