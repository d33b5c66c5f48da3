// Saves two contact sheets of the skin's generated elements, built in a
// "resizable_skin" window with the views' test bench engine:
//   - every text leaf (labels and readouts) after sample engine reports: a
//     loaded track on both decks with title, artist, length, position,
//     tempo, key, pitch range, sample slots, sequencer rows, effect values
//     and the library's track count line;
//   - every panel leaf over a hatched parent (a panel without a background
//     lets the hatching through), with its name, group and start visibility.
//
//   orvane_skin_texts_panels_sheet <texts.png> <panels.png>
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise. Settings live in a
// temporary folder that is removed at exit.
#include "contact_sheet.h"
#include "ui/skin/elements/skin_panel_leaves.h"
#include "ui/skin/elements/skin_textzone_leaves.h"

#include "audio/engine/types/audio_song_pos.h"
#include "audio/engine/types/key_results.h"

#include <vector>

namespace {

using orvane::test::views::BenchEngine;
using orvane::test::views::TestWindow;

using orvane::tools::kSheetLabelHeight;
using orvane::tools::place;

// Pushes a fixed set of engine reports for decks 1 and 2 through the bench engine, then both
// decks' positions, the pitch range and the library's track count line. It ends with processEvents
// so the views have taken every report before textSheet grabs them.
void feedSampleReports(BenchEngine& engine, TestWindow& window)
{
    for (int deck = 1; deck <= 2; ++deck) {
        const QString file = deck == 1 ? QStringLiteral("night.drive.mp3") : QStringLiteral("morning_set.mp3");
        engine.report(dj::AUDIO_track_loaded, deck, QStringLiteral("/music/") + file);
        dj::AudioMediaInfo info;
        info.fileName = file;
        info.path = QStringLiteral("/music/") + file;
        // Deck 2 gets an empty title on purpose; the text sheet's caption names it as the untitled
        // deck.
        info.title = deck == 1 ? QStringLiteral("Night Drive") : QString();
        info.artist = deck == 1 ? QStringLiteral("Ana Lee") : QStringLiteral("The Tide");
        info.length = deck == 1 ? 200.0 : 412.0;
        engine.report(dj::AUDIO_media_info, deck, QVariant::fromValue(info));
        engine.report(dj::AUDIO_stretch_ratio, deck, QVariant(deck == 1 ? 1.25 : 0.9));
        dj::AUDIOBPMResults bpm;
        bpm.bpm = deck == 1 ? 124.0 : 98.5;
        bpm.path = info.path;
        engine.report(dj::AUDIO_bpm_results, deck, QVariant::fromValue(bpm));
        dj::AUDIOKeyResults key;
        key.key = deck == 1 ? 12 : 3;
        engine.report(dj::AUDIO_key_results, deck, QVariant::fromValue(key));
        dj::AUDIOSamples samples;
        for (const char* name : {"Kick 909", "Snare roll", "Vocal chop"}) {
            dj::AUDIOSample s;
            // Slots are numbered from 1 in the order the names are appended, so the three names
            // take slots 1, 2 and 3.
            s.slot = int(samples.samples.size()) + 1;
            s.name = QString::fromUtf8(name);
            samples.samples.append(s);
        }
        engine.report(dj::AUDIO_samples, deck, QVariant::fromValue(samples));
        // The channel packs the deck and the sequencer row as deck * 10000 + row: deck 1 row 1 is
        // 10001, deck 2 row 2 is 20002.
        engine.report(dj::AUDIO_arranger_sample_name, deck * 10000 + 1, QStringLiteral("Loop a"));
        engine.report(dj::AUDIO_arranger_sample_name, deck * 10000 + 2, QStringLiteral("Hat pattern"));
        dj::AUDIOEffects bank;
        bank.effects.resize(3);
        for (int n = 0; n < 3; ++n)
            bank.effects[n].params[0].value = 25.0 * (n + 1) + deck;
        bank.order = {0, 1, 2};
        engine.report(dj::AUDIO_effects, deck, QVariant::fromValue(bank));
    }
    // One struct carries both decks' positions and is sent on channel 1 and on channel 2. Deck 1's
    // 205 s lies past its 200 s length, as the text sheet's caption records.
    dj::AudioSongPos pos;
    pos.decks[0] = 205.0;
    pos.decks[1] = 75.0;
    engine.position(dj::AUDIO_song_position, 1, QVariant::fromValue(pos));
    engine.position(dj::AUDIO_song_position, 2, QVariant::fromValue(pos));
    engine.report(dj::AUDIO_pitch_range, 0, QVariant(1));
    dj::control_value total;
    total.text = QStringLiteral("1,204 tracks, 81:12:40");
    // The track count line is not an engine report; it goes out as the window's own UI action with
    // the text preset.
    emit window.send_ui_action(dj::ACTION_browser_displayTracks_number_duration, 0, total);
    QApplication::processEvents();
}

// Every text leaf is built on a black stage, stacked 6 px apart from y = 4. Each zone's own
// rectangle is then grabbed from the stage into one cell of a three-column sheet.
QImage textSheet(BenchEngine& engine, TestWindow& window)
{
    const auto leaves = dj::view::skin_textzone_leaves();
    constexpr int kColumns = 3;
    constexpr QSize kCell(460, 58);
    auto* stage = new QWidget(&window);
    stage->setAutoFillBackground(true);
    stage->setPalette(QPalette(Qt::black));
    stage->setGeometry(0, 0, 900, 4000);
    stage->show();
    std::vector<dj::view::skin_textzones*> zones;
    int top = 4;
    for (const auto& leaf : leaves) {
        dj::view::skin_textzones* zone = leaf.make(stage);
        zone->move(4, top);
        zone->show();
        top += zone->height() + 6;
        zones.push_back(zone);
    }
    // The reports come only after every zone exists, so each zone is already on the stage when its
    // report arrives.
    feedSampleReports(engine, window);

    QImage image = orvane::tools::newSheet(kColumns, kCell, int(leaves.size()));
    QPainter painter(&image);
    orvane::tools::startSheet(
        painter, image,
        QStringLiteral("%1 text leaves after sample reports (deck 1: 200 s track at 205 s, stretch 1.25, key 12; "
                       "deck 2: untitled, stretch 0.9). Each cell: class name, then the zone at its own size on "
                       "black (wider zones scaled down)")
            .arg(leaves.size()));
    for (std::size_t index = 0; index < zones.size(); ++index) {
        dj::view::skin_textzones* zone = zones[index];
        // The grab is taken from the stage with the zone's geometry, so the black stage shows
        // wherever the zone leaves pixels unpainted.
        const QPixmap picture = stage->grab(zone->geometry());
        const QPoint cell = orvane::tools::drawCell(painter, kColumns, kCell, int(index),
                                                    QStringLiteral("%1  (%2 x %3)")
                                                        .arg(QString::fromLatin1(leaves[index].name))
                                                        .arg(zone->width())
                                                        .arg(zone->height()));
        // The picture's area is the cell less 4 px on each side, and less the label band plus 6 px
        // in height; for a 460 px cell that gives 452 px of width.
        place(painter,
              QRect(cell.x() + 4, cell.y() + kSheetLabelHeight + 2, kCell.width() - 8,
                    kCell.height() - kSheetLabelHeight - 6),
              picture);
    }
    // Each zone is a child of the stage, so deleting the stage also deletes the zones that the
    // vector still points to.
    delete stage;
    return image;
}

// One hatched parent is reused for every panel leaf. Each panel is made, given a child label,
// grabbed together with its parent and deleted before the next, so every picture holds exactly one
// panel.
QImage panelSheet(TestWindow& window)
{
    const auto leaves = dj::view::skin_panel_leaves();
    constexpr int kColumns = 4;
    constexpr QSize kCell(300, 100);
    const QSize panelSize(200, 48);
    QImage image = orvane::tools::newSheet(kColumns, kCell, int(leaves.size()));
    QPainter painter(&image);
    orvane::tools::startSheet(painter, image,
                              QStringLiteral("%1 panel leaves, each drawn at 200 x 48 over a hatched parent with one "
                                             "child label: a panel without background lets the hatching through")
                                  .arg(leaves.size()));

    auto* parent = new QWidget(&window);
    parent->setAutoFillBackground(true);
    QPalette hatch;
    hatch.setBrush(QPalette::Window, QBrush(QColor(0x70, 0x70, 0x70), Qt::BDiagPattern));
    parent->setPalette(hatch);
    // At 208 x 56, with the panel placed at (4, 4), a 4 px band of hatching stays visible around
    // each panel.
    parent->setGeometry(0, 0, panelSize.width() + 8, panelSize.height() + 8);
    parent->show();
    int index = 0;
    for (const auto& leaf : leaves) {
        dj::view::skin_panels* panel = leaf.make(parent);
        // Visibility is read before the show() below, so it records the state that the leaf's make
        // gives the panel.
        const bool shownAtStart = !panel->isHidden();
        panel->setGeometry(4, 4, panelSize.width(), panelSize.height());
        // A blue 40 x 16 child sits inside the panel, so the picture shows a child drawn over the
        // panel's own background.
        auto* child = new QWidget(panel);
        child->setAutoFillBackground(true);
        child->setPalette(QPalette(QColor(0x2f, 0x6f, 0x9f)));
        child->setGeometry(8, 8, 40, 16);
        child->show();
        panel->show();
        QApplication::processEvents();
        // The parent is grabbed rather than the panel, so the hatching shows through a panel that
        // has no background.
        const QPixmap picture = parent->grab();
        delete panel;

        const QPoint cell = orvane::tools::drawCell(painter, kColumns, kCell, index++, QString::fromLatin1(leaf.name));
        // The descriptor is split on ';'. Its third field is quoted as the name and its fourth is
        // given as the group; for "a;b;c;d" the line reads "c" group d.
        const QString fields = QString::fromUtf8(leaf.descriptor);
        painter.drawText(QRect(cell + QPoint(3, 1 + kSheetLabelHeight), QSize(kCell.width() - 6, kSheetLabelHeight)),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("\"%1\" group %2, %3 at start")
                             .arg(fields.section(QLatin1Char(';'), 2, 2), fields.section(QLatin1Char(';'), 3, 3),
                                  shownAtStart ? QStringLiteral("shown") : QStringLiteral("hidden")));
        // The picture goes below two label rows: the leaf name and the descriptor line.
        painter.drawPixmap(cell + QPoint(4, 2 * kSheetLabelHeight + 4), picture);
    }
    delete parent;
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    return orvane::tools::runSheetTool(
        argc, argv, 2, "usage: orvane_skin_texts_panels_sheet <texts.png> <panels.png>\n",
        [](BenchEngine& engine, TestWindow& window, char** paths) {
            // Both sheets are built and saved even if the first save fails; the tool succeeds only
            // when both files are written.
            const bool texts = orvane::tools::saveSheet(textSheet(engine, window), paths[0]);
            const bool panels = orvane::tools::saveSheet(panelSheet(window), paths[1]);
            return texts && panels;
        });
}
