// Saves a picture of the skin's width-fitting rows in a "resizable_skin"
// window with the views' test bench engine: the deck 1 hot-cue row at 100
// and 126 px, the 126 px row after two shifts on, and the loop row at 150 px
// after the engine reported 16 beats (framed and scrolled in). Each row is
// drawn at its size and enlarged three times, under a caption.
//
//   orvane_skin_rows_sheet <output.png>
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise. Settings live in a
// temporary folder that is removed at exit.
#include "contact_sheet.h"
#include "ui/skin/containers/container_leaves.h"
#include "ui/skin/elements/skin_button_leaves.h"
#include "ui/support/views_bench.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

using orvane::test::views::TestWindow;

constexpr int kScale = 3;
constexpr int kLabelHeight = 18;
constexpr int kMargin = 8;

dj::view::skin_buttons* makeLeaf(const QString& name, QWidget* parent)
{
    for (const dj::view::skin_button_leaf& leaf : dj::view::skin_button_leaves()) {
        if (name == QLatin1String(leaf.name))
            return leaf.make(parent);
    }
    return nullptr;
}

// A row filled as the deck form fills it, shown at `width` x `height`.
QWidget* fill(QWidget* row, const QStringList& leaves, int width, int height)
{
    auto* layout = new QHBoxLayout(row);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const QString& name : leaves)
        layout->addWidget(makeLeaf(name, row));
    row->setAutoFillBackground(true);
    row->setPalette(QPalette(QColor(0x1f, 0x1c, 0x1e)));
    row->setGeometry(10, 10, width, height);
    row->show();
    QApplication::processEvents();
    return row;
}

QStringList hotCues()
{
    QStringList names;
    for (int n = 1; n <= 32; ++n)
        names << QStringLiteral("hot_cue%1_deck1").arg(n);
    return names;
}

QStringList loops()
{
    QStringList names;
    for (const char* length : {"1_32", "1_16", "1_8", "1_4", "1_2", "1", "2", "4", "8", "16", "32", "64"})
        names << QStringLiteral("loop%1_deck1").arg(QLatin1String(length));
    return names;
}

struct Shot {
    QString caption;
    QPixmap picture;
};

QImage sheet(TestWindow& window)
{
    std::vector<Shot> shots;
    auto take = [&](const QString& caption, QWidget* row) {
        QApplication::processEvents();
        shots.push_back({caption, row->grab()});
        delete row;
    };
    take(QStringLiteral("hot-cue row at 100 px: buttons 1 to 3"),
         fill(new dj::view::deck1_resizable_cue_panel(&window), hotCues(), 100, 26));
    take(QStringLiteral("hot-cue row at 126 px: buttons 1 to 5"),
         fill(new dj::view::deck1_resizable_cue_panel(&window), hotCues(), 126, 26));
    QWidget* shifted = fill(new dj::view::deck1_resizable_cue_panel(&window), hotCues(), 126, 26);
    for (int step = 0; step < 2; ++step)
        window.received_audio_property_changed(dj::AUDIO_shift_cue_panel, 1, 1);
    take(QStringLiteral("hot-cue row at 126 px after two shifts on: buttons 3 to 7"), shifted);
    QWidget* loopRow = fill(new dj::view::deck1_resizable_loop_panel(&window), loops(), 150, 29);
    window.received_audio_property_changed(dj::AUDIO_loop_beats, 1, 16.0);
    take(QStringLiteral("loop row at 150 px after a 16-beat loop: 2 to 16 shown, 16 framed, 1 px from the right edge"),
         loopRow);

    int width = 0;
    int height = kMargin;
    for (const Shot& shot : shots) {
        width = std::max(width, shot.picture.width() * kScale + 2 * kMargin);
        height += kLabelHeight + shot.picture.height() * kScale + kMargin;
    }
    width = std::max(width, 640);
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(0x12, 0x12, 0x12));
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    painter.setFont(font);
    int y = kMargin;
    for (const Shot& shot : shots) {
        painter.setPen(QColor(0xE6, 0xE6, 0xE6));
        painter.drawText(QRect(kMargin, y, width - 2 * kMargin, kLabelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         shot.caption);
        y += kLabelHeight;
        const QSize size = shot.picture.size() * kScale;
        painter.drawPixmap(QRect(QPoint(kMargin, y), size), shot.picture);
        // The row's own edges, one pixel outside it.
        painter.setPen(QColor(0x60, 0x60, 0x60));
        painter.drawRect(QRect(QPoint(kMargin - 1, y - 1), size + QSize(1, 1)));
        y += size.height() + kMargin;
    }
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    return orvane::tools::runSheetTool(argc, argv, 1, "usage: orvane_skin_rows_sheet <output.png>\n",
                                       [](orvane::test::views::BenchEngine&, TestWindow& window, char** paths) {
                                           return orvane::tools::saveSheet(sheet(window), paths[0]);
                                       });
}
