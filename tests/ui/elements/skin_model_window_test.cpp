// A window of the bench built from a skin file: the sample skin's views at
// their elements' rectangles, reaching the engine and taking its reports,
// rescaled as a whole; the sample itself as a fixture that matches its
// drawing; and a skin whose rectangles lie far outside everything.
#include "support/debug_lines.h"
#include "ui/support/model_skin.h"
#include "ui/support/pointer_gestures.h"
#include "ui/support/skin_model_window.h"
#include "ui/support/views_bench.h"

#include "app/base/app_settings.h"
#include "audio/engine/types/audio_length.h"
#include "audio/engine/types/audio_media_info.h"
#include "audio/engine/types/audio_peak.h"
#include "skinxml/control.h"
#include "skinxml/element_node.h"
#include "skinxml/skin.h"
#include "ui/elements/panel_view.h"
#include "ui/elements/songpos_view.h"
#include "ui/elements/textzone_view.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtTest/QTest>
#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace {

using orvane::test::views::BenchEngine;
using orvane::test::views::SkinModelWindow;
using orvane::test::views::TestWindow;

// Gives a view's rectangle in the window's coordinates: its top-left corner mapped through every
// parent into `window`, with the view's own size, so views nested in panels still compare against
// the skin's rectangles.
QRect windowRect(const QWidget* view, const QWidget* window)
{
    return {view->mapTo(window, QPoint(0, 0)), view->size()};
}

// Walks the tree depth first and pushes each child before that child's own children; the node
// passed in is not added. Tests read the result in step with the built views, so this order
// matters.
void collectNodes(const dj::model::element_node& node, std::vector<const dj::model::element_node*>& into)
{
    for (int i = 0; i < node.child_count(); ++i) {
        into.push_back(&node.child(i));
        collectNodes(node.child(i), into);
    }
}

// The group number of each panel view, by the panel's name.
std::map<QString, int> panelGroups(const SkinModelWindow& built)
{
    std::map<QString, int> groups;
    // Views that are not panels cast to null and are skipped. If two panels share a name, the one
    // later in the view list wins.
    for (QWidget* view : built.views()) {
        if (auto* panel = qobject_cast<dj::view::panel_view*>(view))
            groups[panel->get_id()] = panel->get_group_id();
    }
    return groups;
}

// One argument list for every load in this file, so all tests read the skin the same way; only
// load_xml's success flag comes back.
bool loadSkin(dj::model::skin& document, const QString& path)
{
    return document.load_xml(path, false, nullptr, nullptr, nullptr, false);
}

// Each test gets the sample skin loaded and built into a fresh window, with the bench engine
// connected to that window.
class SkinFileWindow : public ::testing::Test {
protected:
    SkinFileWindow()
    {
        // The result is kept rather than asserted because a constructor cannot use ASSERT; every
        // test starts with ASSERT_TRUE(loaded).
        loaded = loadSkin(document, orvane::test::views::sampleSkinFile());
        built = std::make_unique<SkinModelWindow>(document, window);
        // Connected after the build, so the engine sees the window with its views in place; the
        // first call's result is thrown away before any test step.
        engine.connect(&window);
        engine.commands();
    }

    // The built view whose rectangle in the window is `rect`.
    QWidget* viewAt(QRect rect) const
    {
        // Looks for an exact match on position and size. kDrop1 (25,80,470,50) and kTitle1
        // (25,80,470,26) share a corner, and only their heights tell them apart.
        for (QWidget* view : built->views()) {
            if (windowRect(view, &window) == rect)
                return view;
        }
        // Null when no view sits exactly at `rect`; callers assert on this before using the view.
        return nullptr;
    }

    // Members are built in the order declared, so `document` and `window` exist before the
    // constructor builds `built`; they are destroyed in reverse, so `built` goes first.
    BenchEngine engine;
    dj::model::skin document;
    TestWindow window;
    bool loaded = false;
    std::unique_ptr<SkinModelWindow> built;
};

// Where the sample puts deck 1's play button, volume fader and drop zone,
// its title zone and plain waveform.
constexpr QRect kPlay1{25, 495, 70, 40};
// Rectangles are in the sample's 1280 x 800 window coordinates; deck 2's title is deck 1's moved
// right by 760.
constexpr QRect kVolume1{540, 270, 40, 200};
constexpr QRect kDrop1{25, 80, 470, 50};
constexpr QRect kTitle1{25, 80, 470, 26};
constexpr QRect kTitle2{785, 80, 470, 26};
constexpr QRect kWave1{25, 138, 470, 60};
constexpr QRect kDeck1{10, 70, 500, 480};
constexpr QRect kCrossfader{560, 500, 160, 30};

TEST_F(SkinFileWindow, SampleSkinGivesOneViewPerViewElementAtItsRectangleWithItsName)
{
    // Every later step reads the built views, so a failed load stops the test here.
    ASSERT_TRUE(loaded);
    // The window takes the skin's own width and height.
    EXPECT_EQ(window.size(), QSize(1280, 800));
    // Building from the sample writes its deck colours into the global settings.
    EXPECT_EQ(dj::global_settings.deck1_color, QColor(0xe8, 0x60, 0x2c));
    EXPECT_EQ(dj::global_settings.deck2_color, QColor(0x2c, 0x8c, 0xe8));
    // The class and the start of the object name each kind's view has.
    const std::map<int, std::pair<const char*, QString>> kinds = {
        {dj::ELEMENT_panel, {"dj::view::panel_view", QStringLiteral("panel_view ")}},
        {dj::ELEMENT_button, {"dj::view::button_view", QStringLiteral("button_view leftclick")}},
        {dj::ELEMENT_slider, {"dj::view::slider_view", QStringLiteral("slider_view")}},
        {dj::ELEMENT_textzone, {"dj::view::textzone_view", QStringLiteral("textzone_view")}},
        {dj::ELEMENT_dropzone, {"dj::view::dropzone_view", QStringLiteral("dropzone_view")}},
        {dj::ELEMENT_logo, {"dj::view::logo_view", QStringLiteral("logo_view")}},
        {dj::ELEMENT_visual, {"dj::view::visual_view", QStringLiteral("visual_view")}},
        {dj::ELEMENT_songpos, {"dj::view::songpos_view", QStringLiteral("songpos_view")}},
        {dj::ELEMENT_rhythm, {"dj::view::rhythm_view", QStringLiteral("rhythm_view")}},
    };
    // View elements are matched to built views one by one in tree order; nodes of kinds without a
    // view are skipped and use up no view.
    std::vector<const dj::model::element_node*> nodes;
    collectNodes(document.root_node(), nodes);
    std::size_t next = 0;
    std::map<int, int> seen;
    for (const dj::model::element_node* node : nodes) {
        const auto kind = kinds.find(node->kind());
        if (kind == kinds.end())
            continue;
        ++seen[node->kind()];
        // Stops the test before indexing past the end when the skin has more view elements than
        // built views.
        ASSERT_LT(next, built->views().size());
        const QWidget* view = built->views()[next++];
        SCOPED_TRACE(view->objectName().toStdString());
        EXPECT_STREQ(view->metaObject()->className(), kind->second.first);
        EXPECT_TRUE(view->objectName().startsWith(kind->second.second));
        // The element's geometry is compared with the window-mapped rectangle, so it is read as
        // window coordinates whatever the view's parent is.
        EXPECT_EQ(windowRect(view, &window), node->element()->get_geometry());
    }
    // Together with the check inside the loop, this means views and view elements match one for
    // one, with no extra views.
    EXPECT_EQ(next, built->views().size());
    // Every kind the sample promises is there: two decks and the mixer.
    EXPECT_EQ(seen[dj::ELEMENT_panel], 3);
    EXPECT_EQ(seen[dj::ELEMENT_button], 8);
    EXPECT_EQ(seen[dj::ELEMENT_slider], 11);  // pitch x 2, volume x 2, six knobs, crossfader
    EXPECT_EQ(seen[dj::ELEMENT_textzone], 6);
    EXPECT_EQ(seen[dj::ELEMENT_songpos], 4);
    EXPECT_EQ(seen[dj::ELEMENT_visual], 4);
    EXPECT_EQ(seen[dj::ELEMENT_rhythm], 2);
    EXPECT_EQ(seen[dj::ELEMENT_dropzone], 2);
    EXPECT_EQ(seen[dj::ELEMENT_logo], 1);
    // The decks' panels stand in the skin's one group, the mixer in none.
    EXPECT_EQ(panelGroups(*built), (std::map<QString, int>{{QStringLiteral("deck1"), 0}, {QStringLiteral("deck2"), 0},
                                              {QStringLiteral("mixer"), -1}}));
    // Elements that get no view are kept in document order, each with its tag and rectangle.
    ASSERT_EQ(built->unbuilt().size(), 2u);
    EXPECT_EQ(built->unbuilt()[0].tag, QStringLiteral("grabzone"));
    EXPECT_EQ(built->unbuilt()[0].rect, QRect(340, 15, 600, 40));
    EXPECT_EQ(built->unbuilt()[1].tag, QStringLiteral("browser"));
    EXPECT_EQ(built->unbuilt()[1].rect, QRect(10, 560, 1260, 230));
}

TEST_F(SkinFileWindow, DeckOnePlayClickVolumeDragAndDropReachTheEngineOnChannelOne)
{
    ASSERT_TRUE(loaded);
    window.show();
    QWidget* play = viewAt(kPlay1);
    QWidget* volume = viewAt(kVolume1);
    QWidget* drop = viewAt(kDrop1);
    ASSERT_NE(play, nullptr);
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(drop, nullptr);

    // (35, 20) is the centre of the 70 x 40 play button.
    QTest::mouseClick(play, Qt::LeftButton, {}, QPoint(35, 20));
    const auto played = engine.commands(dj::ACTION_play_pause);
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.front().channel, 1);

    using namespace orvane::test::views;
    // A drag from y 150 up to y 40 in the 200-high fader, with two moves between press and
    // release; every level command it sends must carry channel 1.
    pressAt(volume, Qt::LeftButton, QPoint(20, 150));
    moveTo(volume, QPoint(20, 100));
    moveTo(volume, QPoint(20, 40));
    releaseAt(volume, Qt::LeftButton, QPoint(20, 40));
    const auto levels = engine.commands(dj::ACTION_level);
    ASSERT_FALSE(levels.empty());
    for (const auto& level : levels)
        EXPECT_EQ(level.channel, 1);

    const QString track = orvane::test::views::sampleSkinFile();  // an existing file
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(track)});
    // Returns whether the drop was accepted. settle() lets queued work finish before the commands
    // are read, and exactly one load must carry the dropped path as its text.
    EXPECT_TRUE(dragAndDrop(drop, &data, QPoint(100, 20)));
    engine.settle();
    const auto loads = engine.commands(dj::ACTION_load);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads.front().channel, 1);
    EXPECT_EQ(loads.front().value.text, track);
}

TEST_F(SkinFileWindow, DeckLoadReachesTheTitleZoneAndThePlainWaveformOfItsDeckOnly)
{
    ASSERT_TRUE(loaded);
    window.show();
    auto* title1 = qobject_cast<dj::view::textzone_view*>(viewAt(kTitle1));
    auto* title2 = qobject_cast<dj::view::textzone_view*>(viewAt(kTitle2));
    auto* wave = qobject_cast<dj::view::songpos_view*>(viewAt(kWave1));
    ASSERT_NE(title1, nullptr);
    ASSERT_NE(title2, nullptr);
    ASSERT_NE(wave, nullptr);

    // The path need not exist: each report is fed to the window straight from the bench engine, on
    // channel 1 only.
    const QString path = QStringLiteral("/music/night drive.mp3");
    dj::AudioMediaInfo info;
    info.path = path;
    info.title = QStringLiteral("Night Drive");
    info.length = 10.0;
    engine.report(dj::AUDIO_media_info, 1, QVariant::fromValue(info));
    engine.report(dj::AUDIO_track_loaded, 1, QVariant(path));
    dj::AUDIOLength length;
    length.length = 10.0;
    engine.report(dj::AUDIO_length, 1, QVariant::fromValue(length));
    // Only the first `count` entries of the fixed arrays are meaningful. The times step by 0.05 s,
    // from 0 to 9.95, to cover the reported 10-second length.
    auto peaks = std::make_unique<dj::AudioPeak>();
    for (int i = 0; i < 200; ++i) {
        peaks->times[i] = i * 0.05;
        peaks->leftPeaks[i] = 0.8f;
        peaks->rightPeaks[i] = 0.6f;
    }
    peaks->count = 200;
    engine.report(dj::AUDIO_peak_detected, 1, QVariant::fromValue(*peaks));
    engine.report(dj::AUDIO_peak_scan_finished, 1, QVariant());
    engine.settle();

    // Polls for up to 120000 ms (two minutes); on timeout the message shows the text last
    // displayed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return title1->lastDisplayedText().contains(QStringLiteral("Night Drive")); },
                                120000))
        << title1->lastDisplayedText().toStdString();
    // Deck 2's title zone must not pick up deck 1's reports.
    EXPECT_FALSE(title2->lastDisplayedText().contains(QStringLiteral("Night Drive")));
    EXPECT_TRUE(title1->trackLoaded());
    EXPECT_FALSE(title2->trackLoaded());
    EXPECT_DOUBLE_EQ(wave->length(), 10.0);
    const std::vector<float>& levels = wave->maximumLevels();
    ASSERT_FALSE(levels.empty());
    int drawn = 0;
    for (float level : levels)
        drawn += level > 0.0f ? 1 : 0;
    // With 200 peaks, the floor of 150 allows several peaks to share a column.
    EXPECT_GE(drawn, 150);  // 200 peaks, nearly each in a column of its own
}

TEST_F(SkinFileWindow, RescaleByOneAndAHalfScalesEveryView)
{
    ASSERT_TRUE(loaded);
    QWidget* deck = viewAt(kDeck1);
    QWidget* play = viewAt(kPlay1);
    QWidget* crossfader = viewAt(kCrossfader);
    ASSERT_NE(deck, nullptr);
    ASSERT_NE(play, nullptr);
    ASSERT_NE(crossfader, nullptr);
    // The window grows to exactly 1.5 times 1280 x 800 before the views are rescaled.
    window.resize(1920, 1200);
    built->rescale(1.5f, 1.5f);
    const std::pair<QWidget*, QRect> cases[] = {{deck, kDeck1}, {play, kPlay1}, {crossfader, kCrossfader}};
    for (const auto& [view, was] : cases) {
        SCOPED_TRACE(view->objectName().toStdString());
        const QRect now = windowRect(view, &window);
        // For the play button, (25, 495, 70, 40) should become (37.5, 742.5, 105, 60); a tolerance
        // of 1 allows whole-pixel rounding of the halves.
        EXPECT_NEAR(now.x(), was.x() * 1.5, 1.0);
        EXPECT_NEAR(now.y(), was.y() * 1.5, 1.0);
        EXPECT_NEAR(now.width(), was.width() * 1.5, 1.0);
        EXPECT_NEAR(now.height(), was.height() * 1.5, 1.0);
    }
}

// ------------------------------------------------------------ the sample as a fixture

TEST(SampleSkinFile, ReadsWritesAndReadsBackToTheSameTree)
{
    // Load, save and load again, then compare the two trees node by node.
    dj::model::skin first;
    ASSERT_TRUE(loadSkin(first, orvane::test::views::sampleSkinFile()));
    EXPECT_EQ(first.width(), 1280);
    EXPECT_EQ(first.height(), 800);
    EXPECT_TRUE(first.resizable());
    ASSERT_NE(first.texture_image(), nullptr);
    EXPECT_EQ(first.texture_image()->size(), QSize(1024, 1024));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Textures are found relative to the skin file's folder, as the picture test below does, so a
    // copy of the texture goes beside the written file.
    ASSERT_TRUE(QFile::copy(first.texture_file_path(), folder.filePath(QStringLiteral("texture.png"))));
    const QString written = folder.filePath(QStringLiteral("written.xml"));
    ASSERT_TRUE(first.save_xml(written));
    dj::model::skin second;
    ASSERT_TRUE(loadSkin(second, written));

    std::vector<const dj::model::element_node*> before;
    std::vector<const dj::model::element_node*> after;
    collectNodes(first.root_node(), before);
    collectNodes(second.root_node(), after);
    ASSERT_EQ(before.size(), after.size());
    // Nodes are paired in tree order. Kind and child count must match, and both must have an
    // element or neither.
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(before[i]->kind(), after[i]->kind());
        EXPECT_EQ(before[i]->child_count(), after[i]->child_count());
        ASSERT_EQ(before[i]->element() != nullptr, after[i]->element() != nullptr);
        if (!before[i]->element())
            continue;
        // Each element is saved into its own QDomDocument and compared as text, so any attribute
        // changed or dropped by the round trip shows up as a string difference.
        QDomDocument a;
        QDomDocument b;
        a.appendChild(before[i]->element()->save(a));
        b.appendChild(after[i]->element()->save(b));
        EXPECT_EQ(a.toString(), b.toString());
    }
    // The deck colours must survive the round trip too.
    EXPECT_EQ(first.deck_color(0), second.deck_color(0));
    EXPECT_EQ(first.deck_color(1), second.deck_color(1));
}

// The size of the picture that the point element `point` names, from the
// size records beside it (as the element kinds read them).
QSize pictureSize(const QDomElement& point, const QDomElement& owner)
{
    // A missing size child yields a null element whose attributes read as empty, so toInt gives 0
    // and the size is 0 x 0; the caller's isEmpty check then fails.
    const auto sizeOf = [](const QDomElement& parent, const char* tag) {
        const QDomElement size = parent.firstChildElement(QString::fromLatin1(tag));
        return QSize(size.attribute(QStringLiteral("width")).toInt(), size.attribute(QStringLiteral("height")).toInt());
    };
    const QString name = point.tagName();
    const QDomElement parent = point.parentNode().toElement();
    if (name.startsWith(QLatin1String("thumb-")))
        return sizeOf(owner, "thumb-size");
    if (name.startsWith(QLatin1String("cue-")))
        return sizeOf(parent, "cue-size");
    if (name == QLatin1String("pos-indicator"))
        return sizeOf(owner, "pos-indicator-size");
    // These two names are checked before the general "cbg-" prefix; otherwise they would take
    // cbg-size.
    if (name == QLatin1String("cbg-beat") || name == QLatin1String("cbg-deck-mask"))
        return sizeOf(parent, "cbg-deck-mask-size");
    if (name.startsWith(QLatin1String("cbg-")))
        return sizeOf(parent, "cbg-size");
    // Size of a sheet of `count` frames laid `perRow` to a row. For example, 29 frames, 10 to a
    // row, of 30 x 40 give 300 x 120 (three rows).
    const auto frames = [](QSize frame, int count, int perRow) {
        return QSize(frame.width() * std::min(count, perRow), frame.height() * ((count + perRow - 1) / perRow));
    };
    // The frame size comes from the owner's outer length-graph-pos, and the counts from the
    // parent's nb-/nbx- attributes. For example, 6 frames, 3 to a row, of 100 x 100 give 300 x
    // 200.
    if (name == QLatin1String("length-graph-pos") || name == QLatin1String("loop-graph-pos")) {
        const QDomElement length = owner.firstChildElement(QStringLiteral("length-graph-pos"));
        const QSize frame(length.attribute(QStringLiteral("width-length")).toInt(),
                          length.attribute(QStringLiteral("height-length")).toInt());
        const QString kind = name.startsWith(QLatin1String("length")) ? QStringLiteral("length") : QStringLiteral("loop");
        return frames(frame, parent.attribute(QStringLiteral("nb-") + kind).toInt(),
                      parent.attribute(QStringLiteral("nbx-") + kind).toInt());
    }
    // A frame sheet only when the owner declares a frame count; otherwise `normal` is one picture
    // of the owner's size.
    if (name == QLatin1String("normal") && owner.hasAttribute(QStringLiteral("nb-normal")))
        return frames(sizeOf(owner, "size"), owner.attribute(QStringLiteral("nb-normal")).toInt(),
                      owner.attribute(QStringLiteral("nbx-normal")).toInt());
    // Any other picture takes the owner's size.
    return sizeOf(owner, "size");
}

TEST(SampleSkinFile, EveryPictureItNamesLiesInsideItsDrawnTexture)
{
    const QString file = orvane::test::views::sampleSkinFile();
    QFile source(file);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(&source));
    // The texture is the root's texture attribute resolved against the skin file's folder.
    const QImage texture(QFileInfo(file).dir().filePath(dom.documentElement().attribute(QStringLiteral("texture"))));
    ASSERT_FALSE(texture.isNull());
    // `containers` marks where the owner search stops; `places` are positions in the window, not
    // pictures in the texture, so they are skipped.
    const QSet<QString> containers = {QStringLiteral("skin"), QStringLiteral("group"), QStringLiteral("panel")};
    const QSet<QString> places = {QStringLiteral("pos"), QStringLiteral("cbg-pos")};
    int pictures = 0;
    std::vector<QDomElement> all;
    // A std::function lets the lambda call itself; `all` receives every descendant element in
    // document order.
    const std::function<void(const QDomElement&)> collect = [&](const QDomElement& element) {
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            all.push_back(child);
            collect(child);
        }
    };
    collect(dom.documentElement());
    for (const QDomElement& point : all) {
        // An element names a picture when it has an x attribute and is not a position.
        if (!point.hasAttribute(QStringLiteral("x")) || places.contains(point.tagName()))
            continue;
        // Climbs until the parent is skin, group or panel. For a cbg-background-pos inside cbg1
        // inside a rhythm, `owner` is the rhythm and the parent is cbg1.
        QDomElement owner = point.parentNode().toElement();
        while (!owner.isNull() && !owner.parentNode().isNull() &&
               !containers.contains(owner.parentNode().toElement().tagName()))
            owner = owner.parentNode().toElement();
        const QRect picture(QPoint(point.attribute(QStringLiteral("x")).toInt(), point.attribute(QStringLiteral("y")).toInt()),
                            pictureSize(point, owner));
        SCOPED_TRACE(testing::Message() << owner.tagName().toStdString() << " line " << point.lineNumber() << " "
                                        << point.tagName().toStdString());
        // An empty rectangle fails here, and so does one that reaches even partly outside the
        // texture.
        EXPECT_FALSE(picture.isEmpty());
        EXPECT_TRUE(texture.rect().contains(picture));
        // Drawn there: not entirely clear.
        const QImage part = texture.copy(picture);
        // Scans the cut-out picture until one pixel with nonzero alpha turns up, then stops.
        bool drawn = false;
        for (int y = 0; y < part.height() && !drawn; ++y) {
            for (int x = 0; x < part.width() && !drawn; ++x)
                drawn = qAlpha(part.pixel(x, y)) > 0;
        }
        EXPECT_TRUE(drawn);
        ++pictures;
    }
    // A floor on the count, so a parse that finds only a few pictures still fails.
    EXPECT_GT(pictures, 40);
}

// ------------------------------------------------------------ refused files

TEST(SkinFileRefusal, RefusedFilesMissingTexturesAndSizesOutsideTheBoundsSayWhyAndWhere)
{
    // `texture` says what stands at texture.png; a `reason` of "" matches any reason, and `line` 0
    // accepts any line.
    struct Case {
        const char* name;
        QByteArray file;
        enum { Image, NoTexture, Text, Pipe } texture;
        const char* reason;  // a part of the reason
        int line;            // 0: any
    };
    const QByteArray head = "<!DOCTYPE SkinML>\n";
    const auto root = [&](const QByteArray& attributes) {
        return head + "<skin texture=\"texture.png\" " + attributes + ">\n <logo/>\n</skin>\n";
    };
    const Case cases[] = {
        {"entity", "<!DOCTYPE SkinML [<!ENTITY e \"x\">]>\n<skin title=\"&e;\" texture=\"texture.png\"/>\n", Case::Image,
         "", 0},
        {"bad XML", head + "<skin width=\"10\" height=\"10\">\n <logo>\n</skin>\n", Case::Image, "", 0},
        {"no texture", root("width=\"10\" height=\"10\""), Case::NoTexture, "texture.png", 2},
        {"texture of text", root("width=\"10\" height=\"10\""), Case::Text, "does not read as an image", 2},
        {"texture a pipe", root("width=\"10\" height=\"10\""), Case::Pipe, "texture.png", 2},
        {"no size", root(""), Case::Image, "0 x 0", 2},
        {"width 0", root("width=\"0\" height=\"10\""), Case::Image, "outside 1 to 16384", 2},
        {"height 16385", root("width=\"10\" height=\"16385\""), Case::Image, "outside 1 to 16384", 2},
        {"negative", root("width=\"-1280\" height=\"800\""), Case::Image, "outside 1 to 16384", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("skin.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.file);
        file.close();
        const QString texture = folder.filePath(QStringLiteral("texture.png"));
        // Image writes a real picture, Text a file that is not an image, and Pipe a named pipe
        // with mode 0600; NoTexture leaves nothing there.
        if (c.texture == Case::Image) {
            ASSERT_TRUE(orvane::test::views::drawModelTexture().save(texture, "PNG"));
        } else if (c.texture == Case::Text) {
            QFile text(texture);
            ASSERT_TRUE(text.open(QIODevice::WriteOnly));
            text.write("not a picture\n");
        } else if (c.texture == Case::Pipe) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(texture).constData(), 0600), 0);
        }
        dj::model::skin document;
        orvane::test::views::SkinRefusal refusal;
        // Every refusal returns false with a reason and a line and column above 0; the exact line
        // is checked only when the case gives one.
        EXPECT_FALSE(orvane::test::views::readSkinForWindow(path, document, refusal));
        EXPECT_FALSE(refusal.reason.isEmpty());
        EXPECT_TRUE(refusal.reason.contains(QString::fromLatin1(c.reason))) << refusal.reason.toStdString();
        EXPECT_GT(refusal.line, 0);
        EXPECT_GT(refusal.column, 0);
        if (c.line > 0) {
            EXPECT_EQ(refusal.line, c.line);
        }
    }
    // The sample is shown.
    dj::model::skin sample;
    // The sample itself is accepted and given no reason.
    orvane::test::views::SkinRefusal none;
    EXPECT_TRUE(orvane::test::views::readSkinForWindow(orvane::test::views::sampleSkinFile(), sample, none));
    EXPECT_TRUE(none.reason.isEmpty());
}

// ------------------------------------------------------------ hostile rectangles

TEST(SkinFileWindowHostile, RectanglesFarOutsideTheRootAndTheTextureBuildAndPaint)
{
    // These coordinates lie within 647 of the int limits (2147483647 - 2147483000 = 647).
    const QByteArray far = R"(x="2147483000" y="-2147483000")";
    QByteArray body;
    // Three placements: far past both edges, far left, and moderately outside. Each repeats one
    // panel holding every element kind, its pictures named at far texture points.
    for (const char* place : {R"(x="2147483000" y="2147483000")", R"(x="-2147483000" y="-5")", R"(x="3000" y="9000")"}) {
        const QByteArray at(place);
        body += "<panel id=\"p\" chann=\"1\"><size width=\"2147483000\" height=\"40\"/><pos " + at + "/><normal " + far +
                "/>\n <button action=\"play_pause\" chann=\"1\"><size width=\"60\" height=\"24\"/><pos " + at +
                "/><normal " + far + "/><text dx=\"4\" dy=\"4\" width=\"52\" size=\"12\" format=\"PLAY\"/></button>\n"
                " <slider action=\"level\" chann=\"1\" orientation=\"round\" nb-normal=\"29\" nbx-normal=\"10\"><size width=\"30\" "
                "height=\"40\"/><pos " + at + "/><normal " + far + "/></slider>\n"
                " <slider action=\"level\" chann=\"1\" orientation=\"vertical\"><size width=\"24\" height=\"120\"/><pos " + at +
                "/><normal " + far + "/><thumb-size width=\"24\" height=\"14\"/><thumb-normal " + far + "/></slider>\n"
                " <textzone chann=\"1\"><size width=\"150\" height=\"20\"/><pos " + at + "/><text1 size=\"14\" format=\"%title\"/></textzone>\n"
                " <dropzone chann=\"1\" id=\"20\"><size width=\"340\" height=\"30\"/><pos " + at + "/></dropzone>\n"
                " <songpos chann=\"1\" type=\"waveform\"><size width=\"200\" height=\"40\"/><pos " + at + "/><song-not-played-min " +
                far + "/><song-played-max " + far + "/></songpos>\n"
                " <songpos chann=\"1\" type=\"circular\"><size width=\"60\" height=\"60\"/><pos " + at + "/><song-not-played-max " +
                far + "/></songpos>\n"
                " <rhythm chann=\"1\"><size width=\"200\" height=\"40\"/><pos " + at + "/><normal " + far + "/><cbg1><cbg-pos " + at +
                "/><cbg-size width=\"200\" height=\"8\"/><cbg-background-pos " + far + "/></cbg1></rhythm>\n"
                " <visual source=\"position\" type=\"length_in_circles\" chann=\"1\"><size width=\"100\" height=\"100\"/><pos " + at +
                "/><length-graph-pos width-length=\"100\" height-length=\"100\" nb-length=\"6\" nbx-length=\"3\"><length-graph-pos " +
                far + "/></length-graph-pos></visual>\n"
                " <logo><size width=\"100\" height=\"30\"/><pos " + at + "/><graph-pos " + far + "/></logo>\n"
                " <browser><size width=\"2147483000\" height=\"2147483000\"/><pos " + at + "/></browser>\n"
                " <grabzone><size width=\"-5\" height=\"2147483000\"/><pos " + at + "/></grabzone>\n"
                "</panel>\n";
    }
    // Groups numbered in document order, a nested one included.
    body += R"(<group id="a"><panel id="first"/></group><group id="b"><group id="c"><panel id="third"/></group></group>)";
    // The body is turned into a model skin whose load must succeed before anything is built.
    orvane::test::views::ModelSkin skin(orvane::test::views::sampleModelSkin(body));
    ASSERT_TRUE(skin.loaded());
    BenchEngine engine;
    TestWindow window;
    std::unique_ptr<SkinModelWindow> built;
    {
        // Debug output is captured only while the window is being built; the block ends before the
        // engine connects.
        orvane::test::DebugLines lines;
        built = std::make_unique<SkinModelWindow>(skin.document(), window);
        int unbuiltLines = 0;
        for (const QString& line : lines.lines())
            unbuiltLines += line.contains(QStringLiteral("no view for a skin element")) ? 1 : 0;
        // Each placement has one browser and one grabzone without a view: 2 x 3 = 6 lines, and six
        // entries in unbuilt.
        EXPECT_EQ(unbuiltLines, 6);
    }
    EXPECT_EQ(built->unbuilt().size(), 6u);
    engine.connect(&window);
    window.show();
    EXPECT_FALSE(window.grab().isNull());
    // Rescaling by unequal factors and then by 1000 must still leave a window that paints; a
    // non-null grab is the check.
    built->rescale(1.5f, 0.25f);
    EXPECT_FALSE(window.grab().isNull());
    built->rescale(1000.0f, 1000.0f);
    EXPECT_FALSE(window.grab().isNull());
    // Groups are numbered in document order, nested ones included: a is 0, b is 1 and c is 2. So
    // "first" is in 0 and "third" in 2, while "p", in no group, gets -1.
    std::map<QString, int> groups = panelGroups(*built);
    EXPECT_EQ(groups[QStringLiteral("first")], 0);
    EXPECT_EQ(groups[QStringLiteral("third")], 2);
    EXPECT_EQ(groups[QStringLiteral("p")], -1);
}

}  // namespace
