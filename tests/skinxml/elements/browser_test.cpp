// The browser element: its fallbacks, its file form read, written and read
// back, its attribute records and their setters, and its copies.
#include "skinxml/elements/skin_element_checks.h"

#include "skinxml/elements/browser.h"
#include "skinxml/elements/element_factory.h"

namespace {

using dj::model::browser;
namespace elem = element_test;

// Every browser attribute here differs from its fallback, and size and pos are given as children.
// The pos y is written "+5" and the test expects position (10, 5), so a leading plus sign reads as
// a plain number here. The value chann='active' is expected to read as channel -1.
const QString kFullBrowser = QStringLiteral(
    "<browser main-font='Sans Serif,11,-1,5,700,0,0,0,0,0,0,0,0,0,0,1' main-font-color='#010203'"
    " main-font-color-over='#040506' main-font-color-selected='#070809'"
    " options-font='Mono,8,-1,5,400,1,0,0,0,0,0,0,0,0,0,1' options-font-color='#0a0b0c'"
    " options-font-color-over='#0d0e0f' options-font-color-selected='#101112' background-color='navy'"
    " stripes-color='#131415' highlight-color='#161718' deck-browser='yes' chann='active' thumb_height='9'"
    " thumb_width='21'><size width='300' height='200'/><pos x='10' y='+5'/></browser>");

// Records print a font as "font:" followed by the font's toString text, so the fallback rows are
// built from a default-constructed QFont. The expectation therefore follows the platform's default
// font rather than a fixed family.
QString browserDefaultFont() { return QStringLiteral("font:") + QFont().toString(); }

TEST(BrowserElement, AnElementWithoutAttributesLoadsTheFallbacks)
{
    // With no attributes, size and pos read -1, and pos is listed indented under size. Colours
    // print with eight hex digits, alpha first. The fallback background is an invalid colour,
    // while the other colours have values. The two thumb records print quoted, as text, while
    // chann prints a bare number.
    const elem::Owned<browser> element = elem::loaded<browser>(QStringLiteral("<browser/>"));
    const QStringList expected = {
        QStringLiteral("size=-1x-1"),
        QStringLiteral("  pos=(-1,-1)"),
        QStringLiteral("main-font=") + browserDefaultFont(),
        QStringLiteral("main-font-color=#ffffffff"),
        QStringLiteral("main-font-color-over=#ffffff00"),
        QStringLiteral("main-font-color-selected=#ff00aa00"),
        QStringLiteral("options-font=") + browserDefaultFont(),
        QStringLiteral("options-font-color=#ffffff00"),
        QStringLiteral("options-font-color-over=#ff00ff00"),
        QStringLiteral("options-font-color-selected=#ff00aaff"),
        QStringLiteral("background-color=invalid"),
        QStringLiteral("stripes-color=#ff171717"),
        QStringLiteral("highlight-color=#ff688a2b"),
        QStringLiteral("deck-browser=false"),
        QStringLiteral("thumb_height=\"6\""),
        QStringLiteral("thumb_width=\"14\""),
        QStringLiteral("chann=0"),
    };
    EXPECT_EQ(elem::recordText(*element), expected);
    EXPECT_EQ(elem::canonical(*element).size(), 1);  // no geometry children
    // The invalid background colour is still written, as #000000, rather than left out.
    EXPECT_TRUE(elem::canonical(*element).first().contains(QStringLiteral("background-color=#000000")));
}

TEST(BrowserElement, ANewElementSavesItsConstructionValues)
{
    // make_element gives construction values, not load fallbacks. Here every colour is #000000,
    // deck-browser is no, chann is default, and the size is 80x40 at (0, 0). So a new element and
    // an empty loaded one write different text. The factory's pointer starts with one reference,
    // which Owned takes over.
    dj::model::control* made = dj::model::make_element(dj::ELEMENT_browser);
    ASSERT_NE(made, nullptr);
    const elem::Owned<dj::model::control> element(made);
    EXPECT_EQ(element->reference_count(), 1);
    const QString font = QFont().toString();
    // Attributes are expected in name order on one line, and the size and pos children are
    // indented beneath. The two fonts share the %1 placeholder, since both are the default QFont.
    const QStringList expected = {
        QStringLiteral("browser background-color=#000000 chann=default deck-browser=no highlight-color=#000000 "
                       "main-font=%1 main-font-color=#000000 main-font-color-over=#000000 "
                       "main-font-color-selected=#000000 options-font=%1 options-font-color=#000000 "
                       "options-font-color-over=#000000 options-font-color-selected=#000000 stripes-color=#000000 "
                       "thumb_height=6 thumb_width=14")
            .arg(font),
        QStringLiteral("  size height=40 width=80"),
        QStringLiteral("  pos x=0 y=0"),
    };
    EXPECT_EQ(elem::canonical(*element), expected);
}

TEST(BrowserElement, EveryAttributeReadsBackAfterOneWrite)
{
    // The expectations trace kFullBrowser's text. main-font-color-selected '#070809' reads as
    // QColor(7, 8, 9), the named colour 'navy' as (0, 0, 128), 'yes' as true, and the thumb
    // strings '9' and '21' as the integers 9 and 21.
    const elem::Owned<browser> element = elem::loaded<browser>(kFullBrowser);
    EXPECT_EQ(element->position(), QPoint(10, 5));
    EXPECT_EQ(element->main_font().family(), QStringLiteral("Sans Serif"));
    EXPECT_EQ(element->main_font().pointSize(), 11);
    EXPECT_EQ(element->options_font().toString(), QStringLiteral("Mono,8,-1,5,400,1,0,0,0,0,0,0,0,0,0,1"));
    EXPECT_EQ(element->color(browser::MainFontColorSelected), QColor(7, 8, 9));
    EXPECT_EQ(element->color(browser::OptionsFontColorSelected), QColor(16, 17, 18));
    EXPECT_EQ(element->color(browser::BackgroundColor), QColor(0, 0, 128));
    EXPECT_TRUE(element->deck_browser());
    EXPECT_EQ(element->channel(), -1);
    EXPECT_EQ(element->thumb_height(), 9);
    EXPECT_EQ(element->thumb_width(), 21);

    // After one write and a fresh read, the records, both fonts and the written lines must all
    // equal the first load. So none of kFullBrowser's values is lost or changed by a round trip.
    const elem::Owned<browser> again = elem::reloaded<browser>(*element);
    EXPECT_EQ(elem::recordText(*again), elem::recordText(*element));
    EXPECT_EQ(again->main_font(), element->main_font());
    EXPECT_EQ(again->options_font(), element->options_font());
    EXPECT_EQ(elem::canonical(*again), elem::canonical(*element));
}

// One table row: the XML to load, the name of the record to look for, and the value text that
// record must print.
struct BrowserLoadCase {
    const char* xml;
    const char* record;
    const char* expected;  // the record's value text
};

TEST(BrowserElement, AttributesReadByTheirRules)
{
    // Traced rows. thumb_height keeps 0 and -3 as written but falls back to 6 on "x", and
    // thumb_width falls back to 14 on empty text. deck-browser matches "YES" in any case but reads
    // "true" as false. An empty chann gives way to chan (2), while "Active" is not the active
    // channel and reads 0. An empty colour keeps its fallback, an unknown name reads invalid, and
    // "#abc" doubles each digit to #ffaabbcc.
    const BrowserLoadCase cases[] = {
        {"<browser thumb_height='0'/>", "thumb_height", "\"0\""},
        {"<browser thumb_height='-3'/>", "thumb_height", "\"-3\""},
        {"<browser thumb_height='x'/>", "thumb_height", "\"6\""},
        {"<browser thumb_width=''/>", "thumb_width", "\"14\""},
        {"<browser deck-browser='YES'/>", "deck-browser", "true"},
        {"<browser deck-browser='true'/>", "deck-browser", "false"},
        {"<browser chann='' chan='2'/>", "chann", "2"},
        {"<browser chann='Active'/>", "chann", "0"},
        {"<browser main-font-color=''/>", "main-font-color", "#ffffffff"},
        {"<browser main-font-color='nosuchcolour'/>", "main-font-color", "invalid"},
        {"<browser background-color='nosuchcolour'/>", "background-color", "invalid"},
        {"<browser highlight-color='#abc'/>", "highlight-color", "#ffaabbcc"},
    };
    for (const BrowserLoadCase& row : cases) {
        const elem::Owned<browser> element = elem::loaded<browser>(QString::fromLatin1(row.xml));
        elem::Records records;
        // flatten gathers the record tree into one list, so each row is looked up by name alone.
        elem::flatten(element->get_all_atributes(), records);
        for (const elem::ed_control_atribute& record : records) {
            // If a row's record name matched nothing, the row would check nothing, so every name
            // in the table must be one the browser lists.
            if (record.name == QLatin1String(row.record)) {
                EXPECT_EQ(elem::valueText(record.value), QString::fromLatin1(row.expected)) << row.xml;
            }
        }
    }
}

TEST(BrowserElement, AnUnknownColourIsWrittenBlack)
{
    const elem::Owned<browser> element =
        elem::loaded<browser>(QStringLiteral("<browser main-font-color='nosuchcolour'/>"));
    // The unknown name reads as an invalid colour, as in the table above. After a write and read
    // it comes back as opaque black, because the invalid colour is written as #000000.
    const elem::Owned<browser> again = elem::reloaded<browser>(*element);
    EXPECT_EQ(again->color(browser::MainFontColor), QColor(0, 0, 0));
}

TEST(BrowserElement, EachRecordSetsItsOwnField)
{
    // Loading kFullBrowser first means every field holds a value other than its fallback before
    // the shared check runs.
    const elem::Owned<browser> element = elem::loaded<browser>(kFullBrowser);
    elem::expectEachRecordSetsItsOwnField(*element);
}

TEST(BrowserElement, SettersConvertAsTheyMay)
{
    const elem::Owned<browser> element = elem::loaded<browser>(kFullBrowser);
    // An int is no colour, so the colour keeps kFullBrowser's (1, 2, 3). A hex string then sets
    // (16, 32, 48).
    element->set_atribute(QStringLiteral("main-font-color"), 5);
    EXPECT_EQ(element->color(browser::MainFontColor), QColor(1, 2, 3));
    element->set_atribute(QStringLiteral("main-font-color"), QStringLiteral("#102030"));
    EXPECT_EQ(element->color(browser::MainFontColor), QColor(16, 32, 48));
    element->set_atribute(QStringLiteral("thumb_height"), QStringLiteral("8"));
    EXPECT_EQ(element->thumb_height(), 8);
    // Unlike loading, which falls back to 14, non-numeric text given to the setter yields 0.
    element->set_atribute(QStringLiteral("thumb_width"), QStringLiteral("wide"));
    EXPECT_EQ(element->thumb_width(), 0);
    // An int is not a font either, so the main font's family stays "Sans Serif".
    element->set_atribute(QStringLiteral("main-font"), 12);
    EXPECT_EQ(element->main_font().family(), QStringLiteral("Sans Serif"));
    const QStringList before = elem::recordText(*element);
    // Names are matched exactly, so "Chann" with a capital C changes no record at all.
    element->set_atribute(QStringLiteral("Chann"), 7);
    EXPECT_EQ(elem::recordText(*element), before);
}

TEST(BrowserElement, ACopyEqualsTheOriginalAndOwnsOneReference)
{
    const elem::Owned<browser> element = elem::loaded<browser>(kFullBrowser);
    // copy hands back a control the test owns. It must really be a browser, carry exactly one
    // reference of its own, and match the original in both its records and its written text.
    const elem::Owned<dj::model::control> copied(element->copy());
    ASSERT_NE(dynamic_cast<browser*>(copied.get()), nullptr);
    EXPECT_EQ(copied->reference_count(), 1);
    EXPECT_EQ(elem::recordText(*copied), elem::recordText(*element));
    EXPECT_EQ(elem::canonical(*copied), elem::canonical(*element));
}

}  // namespace
