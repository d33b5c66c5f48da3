// Saves a contact sheet of the skin's generated sliders, song positions,
// visuals, pictures, rhythm views and beat strips, built in a
// "resizable_skin" window with the views' test bench engine, each at the
// size its form gives it (free widths drawn 300 wide; a leaf taller than
// its cell is drawn scaled down), with sample engine
// values: the knobs at 0, the centre and the maximum in turn, the faders at
// the centre, the meters and gauges at half, the progress bar at 30 % and
// the recording buffers half full.
//
//   orvane_skin_displays_sheet <out.png>
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise. Settings live in a
// temporary folder that is removed at exit.
#include "contact_sheet.h"
#include "ui/elements/slider_geometry.h"
#include "ui/skin/elements/skin_cbg_leaves.h"
#include "ui/skin/elements/skin_logo_leaves.h"
#include "ui/skin/elements/skin_rhythm_view_leaves.h"
#include "ui/skin/elements/skin_slider_leaves.h"
#include "ui/skin/elements/skin_song_pos_leaves.h"
#include "ui/skin/elements/skin_visual_leaves.h"

#include "audio/engine/engine_controller.h"
#include "audio/engine/types/analyze_data.h"
#include "audio/engine/types/circular_buffer_status.h"
#include "audio/engine/types/visuals_source.h"

#include <QtCore/QHash>

#include <vector>

namespace {

using orvane::test::views::BenchEngine;
using orvane::test::views::TestWindow;
using orvane::tools::kSheetLabelHeight;
using orvane::tools::place;

// Free widths are 300 so that a cell's box, 316 - 8 = 308 pixels wide, holds them without scaling.
constexpr int kFreeWidth = 300;

// The sizes the forms give the leaves where they differ from the views' own.
QSize formSize(const QString& name, QSize own)
{
    // Built on the first call. A name beginning "cbg_" or containing "songpos_sample" is sized by
    // those checks before this table is consulted. Any other name not listed keeps the size passed
    // in as `own`.
    static const QHash<QString, QSize> sizes = {
        {QStringLiteral("main_volume_slider"), {70, 70}},
        {QStringLiteral("deck1_linear_songpos"), {kFreeWidth, 15}},
        {QStringLiteral("deck2_linear_songpos"), {kFreeWidth, 15}},
        {QStringLiteral("deck1_linear_input_songpos"), {kFreeWidth, 15}},
        {QStringLiteral("deck2_linear_input_songpos"), {kFreeWidth, 15}},
        {QStringLiteral("arranger_position_visual_deck1"), {22, 82}},
        {QStringLiteral("arranger_position_visual_deck2"), {22, 82}},
        {QStringLiteral("visual_cpu_percent"), {50, 8}},
        {QStringLiteral("progress_visual"), {kFreeWidth, 15}},
        {QStringLiteral("visual_recording_buffer_deck1"), {kFreeWidth, 10}},
        {QStringLiteral("visual_recording_buffer_deck2"), {kFreeWidth, 10}},
        {QStringLiteral("central_bg_img"), {226, 324}},
        {QStringLiteral("res_rhythm_view_deck1"), {kFreeWidth, 36}},
        {QStringLiteral("res_rhythm_view_deck2"), {kFreeWidth, 37}},
        {QStringLiteral("res_rhythm_view_input_deck1"), {kFreeWidth, 36}},
        {QStringLiteral("res_rhythm_view_input_deck2"), {kFreeWidth, 37}},
    };
    // Because these prefix and substring checks come first, they would override a table entry with
    // a matching name.
    if (name.startsWith(QStringLiteral("cbg_")))
        return {kFreeWidth, 6};
    if (name.contains(QStringLiteral("songpos_sample")))
        return {114, 42};
    return sizes.value(name, own);
}

// A built leaf and the name its cell is labelled with. The widget is a child of the stage and is
// deleted along with it at the end of drawSheet().
struct Built {
    QString name;
    QWidget* widget;
};

// `Family` is the view class that the leaf list makes. The size the view gives itself on creation
// is the fallback passed to formSize(). Setting the minimum and maximum to the same size pins the
// view, so nothing can resize it afterwards.
template <class Family>
void buildFamily(QWidget* stage, std::span<const dj::view::skin_leaf<Family>> leaves, std::vector<Built>& built)
{
    for (const auto& leaf : leaves) {
        Family* view = leaf.make(stage);
        const QString name = QString::fromLatin1(leaf.name);
        const QSize size = formSize(name, view->size());
        view->setMinimumSize(size);
        view->setMaximumSize(size);
        view->resize(size);
        view->show();
        // Leaves are appended in list order, and that order becomes the cell order on the sheet.
        built.push_back({name, view});
    }
}

void feedSampleValues(BenchEngine& engine, TestWindow& window, const std::vector<Built>& built)
{
    // One counter is shared by every round slider of every family. The first knob gets 0, the
    // second 16383, the third 32766, and the fourth starts over at 0.
    int knob = 0;
    for (const Built& b : built) {
        auto* slider = qobject_cast<dj::view::slider_view*>(b.widget);
        if (!slider)
            continue;
        if (slider->orientation() == dj::view::SLIDER_round) {
            const int values[] = {0, 16383, 32766};
            slider->handle_audio_prop(values[knob++ % 3], false);
        } else if (slider->orientation() == dj::view::SLIDER_horizontal_double) {
            // Each thumb of a range slider is set in turn through the active thumb. The active
            // thumb is then reset to none, so no thumb stays marked for later input.
            slider->setActiveThumb(dj::view::slider_view::ActiveThumb::low);
            slider->handle_audio_prop(8000, false);
            slider->setActiveThumb(dj::view::slider_view::ActiveThumb::high);
            slider->handle_audio_prop(24000, false);
            slider->setActiveThumb(dj::view::slider_view::ActiveThumb::none);
        } else {
            slider->handle_audio_prop(16383, false);
        }
    }
    dj::VisualsSource meters;
    meters.cpuLoad = 0.5f;
    meters.battery = 0.5f;
    meters.leftLevels[0] = meters.leftLevels[1] = 0.5f;
    // The meter levels are emitted straight through the engine's visuals signal, not through
    // report().
    emit engine.engine()->send_audio_visuals_changed(dj::AUDIO_visuals, 0, QVariant::fromValue(meters));
    dj::AudioAnalyzeData analysis;
    // An analysis state of 1 with 30 percent is what the overview calls the progress bar at 30 %.
    analysis.state = 1;
    analysis.percent = 30.0f;
    engine.report(dj::AUDIO_analyze_status, 0, QVariant::fromValue(analysis));
    for (int deck = 1; deck <= 2; ++deck)
        engine.report(dj::AUDIO_record_buffer_status, deck, QVariant::fromValue(dj::AUDIOCircularBufferStatus{0.5}));
    (void)window;
    // Lets the views take in the reported values and repaint before they are grabbed.
    QApplication::processEvents();
}

bool drawSheet(BenchEngine& engine, TestWindow& window, char** paths)
{
    // The stage is 400 × 400 and filled with the same grey the pictures are later laid on. Each
    // leaf keeps its own fixed size even when it is larger than the stage.
    auto* stage = new QWidget(&window);
    stage->setAutoFillBackground(true);
    stage->setPalette(QPalette(QColor(0x2a, 0x2a, 0x2a)));
    stage->setGeometry(0, 0, 400, 400);
    stage->show();
    std::vector<Built> built;
    buildFamily(stage, dj::view::skin_slider_leaves(), built);
    buildFamily(stage, dj::view::skin_song_pos_leaves(), built);
    buildFamily(stage, dj::view::skin_visual_leaves(), built);
    buildFamily(stage, dj::view::skin_logo_leaves(), built);
    buildFamily(stage, dj::view::skin_rhythm_view_leaves(), built);
    buildFamily(stage, dj::view::rhythm::skin_cbg_leaves(), built);
    feedSampleValues(engine, window, built);

    constexpr int kColumns = 6;
    constexpr QSize kCell(316, 200);
    QImage image = orvane::tools::newSheet(kColumns, kCell, int(built.size()));
    QPainter painter(&image);
    orvane::tools::startSheet(
        painter, image,
        QStringLiteral("%1 leaves at their form sizes (free widths 300) on grey: knobs at 0 / centre / maximum in "
                       "turn, faders at the centre, range sliders 8000-24000, meters and gauges at half, progress "
                       "30 %, recording buffers half full; no track loaded")
            .arg(built.size()));
    for (std::size_t index = 0; index < built.size(); ++index) {
        QWidget* widget = built[index].widget;
        // A leaf that ends up 0 × 0 gets only its labelled cell, with no picture.
        if (widget->size().isEmpty()) {
            orvane::tools::drawCell(painter, kColumns, kCell, int(index),
                                    built[index].name + QStringLiteral("  (0 x 0)"));
            continue;
        }
        const QPixmap picture = widget->grab();
        const QPoint cell = orvane::tools::drawCell(
            painter, kColumns, kCell, int(index),
            QStringLiteral("%1  (%2 x %3)").arg(built[index].name).arg(widget->width()).arg(widget->height()));
        const QRect box(cell.x() + 4, cell.y() + kSheetLabelHeight + 4, kCell.width() - 8,
                        kCell.height() - kSheetLabelHeight - 8);
        // Transparent parts of a leaf are flattened onto the stage's grey, so they do not show the
        // sheet's own background.
        QPixmap grounded(picture.size());
        grounded.fill(QColor(0x2a, 0x2a, 0x2a));
        QPainter(&grounded).drawPixmap(0, 0, picture);
        place(painter, box, grounded);
    }
    // The painter is finished before the stage, and with it every built leaf, is deleted and the
    // image is saved.
    painter.end();
    delete stage;
    return orvane::tools::saveSheet(image, paths[0]);
}

}  // namespace

int main(int argc, char** argv)
{
    // Needs exactly one path argument, the output file. drawSheet() receives the bench engine and
    // window that runSheetTool() sets up.
    return orvane::tools::runSheetTool(argc, argv, 1, "usage: orvane_skin_displays_sheet <out.png>\n", drawSheet);
}
