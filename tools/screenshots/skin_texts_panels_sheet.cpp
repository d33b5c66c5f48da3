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
#include "support/test_environment.h"
#include "ui/skin/elements/skin_fonts.h"
#include "ui/skin/elements/skin_panel_leaves.h"
#include "ui/skin/elements/skin_textzone_leaves.h"
#include "ui/support/views_bench.h"

#include "audio/engine/types/audio_song_pos.h"
#include "audio/engine/types/key_results.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <vector>

namespace {

using orvane::test::views::BenchEngine;
using orvane::test::views::TestWindow;

constexpr int kLabelHeight = 14;
const QColor kSheet(0x12, 0x12, 0x12);
const QColor kInk(0xE6, 0xE6, 0xE6);

QFont sheetFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    return font;
}

// Draws a picture into the box, scaled down (keeping its shape) only when it
// is larger, centred vertically at the box's left.
void place(QPainter& painter, const QRect& box, const QPixmap& picture)
{
    QSize size = picture.size();
    if (size.width() > box.width() || size.height() > box.height())
        size.scale(box.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(QPoint(box.x(), box.center().y() - size.height() / 2), size), picture);
}

void feedSampleReports(BenchEngine& engine, TestWindow& window)
{
    for (int deck = 1; deck <= 2; ++deck) {
        const QString file = deck == 1 ? QStringLiteral("night.drive.mp3") : QStringLiteral("morning_set.mp3");
        engine.report(dj::AUDIO_track_loaded, deck, QStringLiteral("/music/") + file);
        dj::AudioMediaInfo info;
        info.fileName = file;
        info.path = QStringLiteral("/music/") + file;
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
            s.slot = int(samples.samples.size()) + 1;
            s.name = QString::fromUtf8(name);
            samples.samples.append(s);
        }
        engine.report(dj::AUDIO_samples, deck, QVariant::fromValue(samples));
        engine.report(dj::AUDIO_arranger_sample_name, deck * 10000 + 1, QStringLiteral("Loop a"));
        engine.report(dj::AUDIO_arranger_sample_name, deck * 10000 + 2, QStringLiteral("Hat pattern"));
        dj::AUDIOEffects bank;
        bank.effects.resize(3);
        for (int n = 0; n < 3; ++n)
            bank.effects[n].params[0].value = 25.0 * (n + 1) + deck;
        bank.order = {0, 1, 2};
        engine.report(dj::AUDIO_effects, deck, QVariant::fromValue(bank));
    }
    dj::AudioSongPos pos;
    pos.decks[0] = 205.0;
    pos.decks[1] = 75.0;
    engine.position(dj::AUDIO_song_position, 1, QVariant::fromValue(pos));
    engine.position(dj::AUDIO_song_position, 2, QVariant::fromValue(pos));
    engine.report(dj::AUDIO_pitch_range, 0, QVariant(1));
    dj::control_value total;
    total.text = QStringLiteral("1,204 tracks, 81:12:40");
    emit window.send_ui_action(dj::ACTION_browser_displayTracks_number_duration, 0, total);
    QApplication::processEvents();
}

QImage textSheet(BenchEngine& engine, TestWindow& window)
{
    const auto leaves = dj::view::skin_textzone_leaves();
    constexpr int kColumns = 3;
    constexpr int kCellWidth = 460;
    constexpr int kCellHeight = 58;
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
    feedSampleReports(engine, window);

    const int rows = int((leaves.size() + kColumns - 1) / kColumns);
    QImage image(kColumns * kCellWidth, rows * kCellHeight + 2 * kLabelHeight, QImage::Format_ARGB32);
    image.fill(kSheet);
    QPainter painter(&image);
    painter.setFont(sheetFont());
    painter.setPen(kInk);
    painter.drawText(QRect(4, 0, image.width() - 8, 2 * kLabelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("%1 text leaves after sample reports (deck 1: 200 s track at 205 s, stretch 1.25, "
                                    "key 12; deck 2: untitled, stretch 0.9). Each cell: class name, then the zone at "
                                    "its own size on black (wider zones scaled down)")
                         .arg(leaves.size()));
    for (std::size_t index = 0; index < zones.size(); ++index) {
        const QPoint cell(int(index % kColumns) * kCellWidth, int(index / kColumns) * kCellHeight + 2 * kLabelHeight);
        dj::view::skin_textzones* zone = zones[index];
        const QPixmap picture = stage->grab(zone->geometry());
        painter.setPen(QColor(0x33, 0x33, 0x33));
        painter.drawRect(QRect(cell, QSize(kCellWidth - 1, kCellHeight - 1)));
        painter.setPen(kInk);
        painter.drawText(QRect(cell + QPoint(3, 1), QSize(kCellWidth - 6, kLabelHeight)),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("%1  (%2 x %3)")
                             .arg(QString::fromLatin1(leaves[index].name))
                             .arg(zone->width())
                             .arg(zone->height()));
        place(painter, QRect(cell.x() + 4, cell.y() + kLabelHeight + 2, kCellWidth - 8, kCellHeight - kLabelHeight - 6),
              picture);
    }
    delete stage;
    return image;
}

QImage panelSheet(TestWindow& window)
{
    const auto leaves = dj::view::skin_panel_leaves();
    constexpr int kColumns = 4;
    constexpr int kCellWidth = 300;
    constexpr int kCellHeight = 100;
    const QSize panelSize(200, 48);
    const int rows = int((leaves.size() + kColumns - 1) / kColumns);
    QImage image(kColumns * kCellWidth, rows * kCellHeight + 2 * kLabelHeight, QImage::Format_ARGB32);
    image.fill(kSheet);
    QPainter painter(&image);
    painter.setFont(sheetFont());
    painter.setPen(kInk);
    painter.drawText(QRect(4, 0, image.width() - 8, 2 * kLabelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("%1 panel leaves, each drawn at 200 x 48 over a hatched parent with one child "
                                    "label: a panel without background lets the hatching through")
                         .arg(leaves.size()));

    auto* parent = new QWidget(&window);
    parent->setAutoFillBackground(true);
    QPalette hatch;
    hatch.setBrush(QPalette::Window, QBrush(QColor(0x70, 0x70, 0x70), Qt::BDiagPattern));
    parent->setPalette(hatch);
    parent->setGeometry(0, 0, panelSize.width() + 8, panelSize.height() + 8);
    parent->show();
    int index = 0;
    for (const auto& leaf : leaves) {
        const QPoint cell((index % kColumns) * kCellWidth, (index / kColumns) * kCellHeight + 2 * kLabelHeight);
        ++index;
        dj::view::skin_panels* panel = leaf.make(parent);
        const bool shownAtStart = !panel->isHidden();
        panel->setGeometry(4, 4, panelSize.width(), panelSize.height());
        auto* child = new QWidget(panel);
        child->setAutoFillBackground(true);
        child->setPalette(QPalette(QColor(0x2f, 0x6f, 0x9f)));
        child->setGeometry(8, 8, 40, 16);
        child->show();
        panel->show();
        QApplication::processEvents();
        const QPixmap picture = parent->grab();
        delete panel;

        painter.setPen(QColor(0x33, 0x33, 0x33));
        painter.drawRect(QRect(cell, QSize(kCellWidth - 1, kCellHeight - 1)));
        painter.setPen(kInk);
        painter.drawText(QRect(cell + QPoint(3, 1), QSize(kCellWidth - 6, kLabelHeight)),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(leaf.name));
        const QString fields = QString::fromUtf8(leaf.descriptor);
        painter.drawText(QRect(cell + QPoint(3, 1 + kLabelHeight), QSize(kCellWidth - 6, kLabelHeight)),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("\"%1\" group %2, %3 at start")
                             .arg(fields.section(QLatin1Char(';'), 2, 2), fields.section(QLatin1Char(';'), 3, 3),
                                  shownAtStart ? QStringLiteral("shown") : QStringLiteral("hidden")));
        painter.drawPixmap(cell + QPoint(4, 2 * kLabelHeight + 4), picture);
    }
    delete parent;
    return image;
}

bool save(const QImage& image, const char* path)
{
    if (image.save(QString::fromLocal8Bit(path), "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", path);
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: orvane_skin_texts_panels_sheet <texts.png> <panels.png>\n", stderr);
        return 2;
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    orvane::test::isolateEnvironment();
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    QApplication app(argc, argv);
    dj::view::install_skin_font_substitutes();

    int status = 1;
    {
        BenchEngine engine;
        TestWindow window;
        engine.connect(&window);
        window.show();
        QApplication::processEvents();
        const bool texts = save(textSheet(engine, window), argv[1]);
        const bool panels = save(panelSheet(window), argv[2]);
        status = texts && panels ? 0 : 1;
    }
    return status;
}
