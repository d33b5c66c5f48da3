// The text, panel, drop zone and browser leaves of the skin: each of the 133
// classes builds in the window as itself, quietly, from a descriptor whose
// fields all read; deck 2's leaves follow deck 1's except the classes that
// both decks share.
#include "ui/skin/elements/main_browser.h"
#include "ui/skin/elements/skin_dropzone_leaves.h"
#include "ui/skin/elements/skin_fixture.h"
#include "ui/skin/elements/skin_leaf_lookup.h"
#include "ui/skin/elements/skin_panel_leaves.h"
#include "ui/skin/elements/skin_textzone_leaves.h"

#include "app/vocabulary/vocabulary.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtGui/QImage>

namespace {

using dj::view::skin_dropzone_leaves;
using dj::view::skin_panel_leaves;
using dj::view::skin_textzone_leaves;
using orvane::test::skin::className;
using orvane::test::skin::deck2Channel;
using orvane::test::skin::fieldsOf;
using orvane::test::skin::findIn;
using orvane::test::skin::isInt;
using orvane::test::skin::SkinElementsTest;
using orvane::test::skin::Warnings;

// A channel field is either the name "default", the name "active" or an integer.
bool isChannel(const QString& text)
{
    return text == QStringLiteral("default") || text == QStringLiteral("active") || isInt(text);
}

// Checks every field of a text descriptor and returns the fields.
void checkTextFields(const QStringList& f)
{
    // A failed ASSERT here returns from this helper only, and the calling loop still goes on to
    // build the leaf.
    ASSERT_EQ(f.size(), 13);
    // Fields 0, 2, 6, 7 and 9 to 12 must be integers. Field 1 must be a channel, field 4 a colour
    // "#" with six hex digits, and field 8 an alignment.
    for (int n : {0, 2, 6, 7, 9, 10, 11, 12})
        EXPECT_TRUE(isInt(f[n])) << n << " " << f[n].toStdString();
    EXPECT_TRUE(isChannel(f[1])) << f[1].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^#[0-9a-fA-F]{6}$")).match(f[4]).hasMatch()) << f[4].toStdString();
    // The font field holds 10 comma separated parts, and the last nine must be integers. The first
    // part is not checked.
    const QStringList font = f[5].split(QLatin1Char(','));
    ASSERT_EQ(font.size(), 10) << f[5].toStdString();
    for (int n = 1; n < 10; ++n)
        EXPECT_TRUE(isInt(font[n])) << f[5].toStdString();
    EXPECT_TRUE(QStringList({"left", "right", "center"}).contains(f[8])) << f[8].toStdString();
}

TEST_F(SkinElementsTest, EveryTextPanelDropAndBrowserLeafBuildsQuietlyAsItsOwnClass)
{
    // The three tables hold 90, 24 and 18 leaves, which with the browser makes 133. The name set
    // must reach 133 at the end, so no two leaves may share a name.
    ASSERT_EQ(skin_textzone_leaves().size(), 90u);
    ASSERT_EQ(skin_panel_leaves().size(), 24u);
    ASSERT_EQ(skin_dropzone_leaves().size(), 18u);
    QSet<QString> names;
    // warnings lives for the whole test. After each build, Warnings::lines() must be empty, and it
    // is then cleared so one leaf's output is never blamed on the next.
    Warnings warnings;

    for (const auto& leaf : skin_textzone_leaves()) {
        SCOPED_TRACE(leaf.name);
        names.insert(QString::fromLatin1(leaf.name));
        const QStringList f = fieldsOf(leaf);
        checkTextFields(f);
        dj::view::skin_textzones* zone = leaf.make(&window);
        EXPECT_EQ(Warnings::lines(), QStringList());
        Warnings::lines().clear();
        // The demangled C++ type must be the leaf's own class, while Qt's meta object names the
        // shared view class. So the leaf adds no meta object of its own.
        EXPECT_EQ(className(*zone), std::string("dj::view::") + leaf.name);
        EXPECT_STREQ(zone->metaObject()->className(), "dj::view::textzone_view");
        // The channel comes from field 1 through the vocabulary's name lookup. The fixed size
        // comes from fields 9 and 10, and the three flags from fields 0, 12 and 11 being "1".
        EXPECT_EQ(zone->channel(), dj::get_channel_id_by_name(f[1]));
        EXPECT_EQ(zone->minimumSize(), QSize(f[9].toInt(), f[10].toInt()));
        EXPECT_EQ(zone->maximumSize(), zone->minimumSize());
        EXPECT_EQ(zone->isBpmEdit(), f[0] == QStringLiteral("1"));
        EXPECT_EQ(zone->isNameEdit(), f[12] == QStringLiteral("1"));
        EXPECT_EQ(zone->showBriefly(), f[11] == QStringLiteral("1"));
        delete zone;
    }
    // One descriptor's text is pinned down: 75 characters with exactly one line break in them.
    const auto* mainVol = findIn(skin_textzone_leaves(), QStringLiteral("textzone_main_vol"));
    ASSERT_TRUE(mainVol);
    EXPECT_EQ(QString::fromUtf8(mainVol->descriptor).size(), 75);
    EXPECT_EQ(QString::fromUtf8(mainVol->descriptor).count(QLatin1Char('\n')), 1);

    for (const auto& leaf : skin_panel_leaves()) {
        SCOPED_TRACE(leaf.name);
        names.insert(QString::fromLatin1(leaf.name));
        const QStringList f = fieldsOf(leaf);
        ASSERT_EQ(f.size(), 5);
        // Panel fields 0, 1 and 3 must be integers, and field 0 is the panel's channel.
        EXPECT_TRUE(isInt(f[0]) && isInt(f[1]) && isInt(f[3]));
        dj::view::skin_panels* panel = leaf.make(&window);
        EXPECT_EQ(Warnings::lines(), QStringList());
        Warnings::lines().clear();
        EXPECT_EQ(className(*panel), std::string("dj::view::") + leaf.name);
        EXPECT_STREQ(panel->metaObject()->className(), "dj::view::panel_view");
        EXPECT_EQ(panel->channel(), f[0].toInt());
        delete panel;
    }

    for (const auto& leaf : skin_dropzone_leaves()) {
        SCOPED_TRACE(leaf.name);
        names.insert(QString::fromLatin1(leaf.name));
        const QStringList f = fieldsOf(leaf);
        ASSERT_EQ(f.size(), 2);
        // A drop zone has two integer fields: its channel and its number.
        EXPECT_TRUE(isInt(f[0]) && isInt(f[1]));
        dj::view::skin_dropzones* zone = leaf.make(&window);
        EXPECT_EQ(Warnings::lines(), QStringList());
        Warnings::lines().clear();
        EXPECT_EQ(className(*zone), std::string("dj::view::") + leaf.name);
        EXPECT_STREQ(zone->metaObject()->className(), "dj::view::dropzone_view");
        EXPECT_EQ(zone->channel(), f[0].toInt());
        EXPECT_EQ(zone->number(), f[1].toInt());
        delete zone;
    }

    // The browser belongs to no table, so it is built directly and its name is added by hand.
    auto* browser = new dj::view::main_browser(&window);
    names.insert(QStringLiteral("main_browser"));
    EXPECT_EQ(Warnings::lines(), QStringList());
    EXPECT_EQ(className(*browser), "dj::view::main_browser");
    EXPECT_STREQ(browser->metaObject()->className(), "dj::view::browser_view");
    delete browser;
    EXPECT_EQ(names.size(), 133);
}

// The text leaves that both decks' forms place, each with the channel it has.
const std::pair<const char*, const char*> kSharedTexts[] = {
    {"textzone_keylock_deck1", "1"}, {"textzone_pitch_range", "1"},      {"textzone_pitch_text", "default"},
    {"textzone_fx_text", "default"}, {"textzone_sample_vol", "default"}, {"textzone_arr_1", "default"},
    {"textzone_arr_2", "default"},   {"textzone_arr_3", "default"},      {"textzone_arr_4", "default"},
    {"textzone_arr_1_2", "default"}, {"textzone_arr_2_2", "default"},    {"textzone_arr_3_2", "default"},
    {"textzone_arr_4_2", "default"},
};

// Deck 1's leaf of a deck 2 text leaf: "x_deck2" -> "x_deck1" or "x",
// "x_2" -> "x" when that one follows a deck; empty when there is none.
QString textTwin(const QString& name)
{
    const auto leaves = skin_textzone_leaves();
    // A candidate counts only when it exists and its channel is not "default", so any twin found
    // follows a deck.
    auto deckLeaf = [&](const QString& candidate) {
        const auto* leaf = findIn(leaves, candidate);
        return leaf && fieldsOf(*leaf)[1] != QStringLiteral("default");
    };
    // For example, "x_deck2" maps to "x_deck1" when that leaf follows a deck, and otherwise to
    // "x". It maps to "x" even when "x" does not exist, and the caller's lookup then fails.
    if (name.endsWith(QStringLiteral("_deck2"))) {
        const QString base = name.chopped(6);
        return deckLeaf(base + QStringLiteral("_deck1")) ? base + QStringLiteral("_deck1") : base;
    }
    // A "_2" name has a twin only when the name without the suffix follows a deck.
    // "textzone_arr_1_2" gets none, because "textzone_arr_1" is on "default".
    if (name.endsWith(QStringLiteral("_2")) && deckLeaf(name.chopped(2)))
        return name.chopped(2);
    return {};
}

TEST(SkinElementLeaves, DeckTwoTextsFollowDeckOneExceptTheSharedOnes)
{
    QSet<QString> twinned;
    for (const auto& leaf : skin_textzone_leaves()) {
        const QString name = QString::fromLatin1(leaf.name);
        const QString twin = textTwin(name);
        if (twin.isEmpty())
            continue;
        SCOPED_TRACE(leaf.name);
        const auto* one = findIn(skin_textzone_leaves(), twin);
        ASSERT_TRUE(one) << twin.toStdString();
        QStringList expected = fieldsOf(*one);
        // Deck 2's fields must equal deck 1's, with only the channel moved by deck2Channel.
        expected[1] = deck2Channel(expected[1]);
        EXPECT_EQ(fieldsOf(leaf), expected);
        twinned.insert(twin);
    }
    // Exactly 24 distinct deck 1 leaves must turn out to have a twin.
    EXPECT_EQ(twinned.size(), 24);
    QSet<QString> shared;
    // Each shared leaf must keep the channel listed for it.
    for (const auto& [name, channel] : kSharedTexts) {
        const auto* leaf = findIn(skin_textzone_leaves(), QString::fromLatin1(name));
        ASSERT_TRUE(leaf) << name;
        EXPECT_EQ(fieldsOf(*leaf)[1], QString::fromLatin1(channel)) << name;
        shared.insert(QString::fromLatin1(name));
    }
    // Every other text on a deck 1 channel has its deck 2 twin.
    for (const auto& leaf : skin_textzone_leaves()) {
        const QString name = QString::fromLatin1(leaf.name);
        const QString channel = fieldsOf(leaf)[1];
        // Default channels, and channels that deck2Channel leaves unchanged, have no deck 2 side
        // and are skipped.
        if (channel == QStringLiteral("default") || deck2Channel(channel) == channel)
            continue;
        EXPECT_TRUE(twinned.contains(name) || shared.contains(name)) << leaf.name;
    }
}

TEST(SkinElementLeaves, DeckTwoPanelsAndDropZonesFollowDeckOne)
{
    // Field 3 of a deck 1 panel maps to deck 2's value through this table, for instance 5 to 7.
    // groups.at throws on any value not listed, which fails the test.
    const std::map<QString, QString> groups = {{"1", "2"}, {"3", "4"}, {"5", "7"}, {"6", "8"}, {"9", "10"}};
    // These four deck 2 panels keep deck 1's channel, so field 0 is moved only for the other
    // panels.
    const QSet<QString> columnsOnChannelOne = {"deck2_track_panel", "deck2_sampler_panel", "deck2_arranger_panel",
                                               "deck2_input_panel"};
    int panels = 0;
    for (const auto& leaf : skin_panel_leaves()) {
        const QString name = QString::fromLatin1(leaf.name);
        if (!name.startsWith(QStringLiteral("deck2_")))
            continue;
        SCOPED_TRACE(leaf.name);
        const auto* one = findIn(skin_panel_leaves(), QStringLiteral("deck1_") + name.mid(6));
        ASSERT_TRUE(one);
        QStringList expected = fieldsOf(*one);
        if (!columnsOnChannelOne.contains(name))
            expected[0] = deck2Channel(expected[0]);
        // Field 2 swaps every "_A" and then every "A_" for the B form. So "A_list" becomes
        // "B_list" and "view_A" becomes "view_B".
        expected[2].replace(QStringLiteral("_A"), QStringLiteral("_B"));
        expected[2].replace(QStringLiteral("A_"), QStringLiteral("B_"));
        expected[3] = groups.at(expected[3]);
        EXPECT_EQ(fieldsOf(leaf), expected);
        ++panels;
    }
    // There must be exactly 12 deck 2 panels, each with its deck 1 twin.
    EXPECT_EQ(panels, 12);

    int zones = 0;
    for (const auto& leaf : skin_dropzone_leaves()) {
        const QString name = QString::fromLatin1(leaf.name);
        if (!name.startsWith(QStringLiteral("deck2_")))
            continue;
        SCOPED_TRACE(leaf.name);
        const auto* one = findIn(skin_dropzone_leaves(), QStringLiteral("deck1_") + name.mid(6));
        ASSERT_TRUE(one);
        QStringList expected = fieldsOf(*one);
        expected[0] = deck2Channel(expected[0]);
        // Only zone number 20 changes, becoming 21; every other number stays as deck 1 has it.
        if (expected[1] == QStringLiteral("20"))
            expected[1] = QStringLiteral("21");
        EXPECT_EQ(fieldsOf(leaf), expected);
        ++zones;
    }
    // There must be exactly 9 deck 2 drop zones.
    EXPECT_EQ(zones, 9);
}

}  // namespace
