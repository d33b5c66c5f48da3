// Saves a contact sheet of every button leaf of the skin: each built from the
// leaf list inside a "resizable_skin" window with the views' test bench
// engine, drawn once unchecked and once checked (a leaf that is not
// checkable shows "-" in place of its checked picture), under its class name.
//
//   orvane_skin_buttons_sheet <output.png>
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise. Settings live in a
// temporary folder that is removed at exit.
#include "support/test_environment.h"
#include "ui/skin/elements/skin_button_leaves.h"
#include "ui/skin/elements/skin_fonts.h"
#include "ui/support/views_bench.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <cstdio>

namespace {

using orvane::test::views::BenchEngine;
using orvane::test::views::TestWindow;

constexpr int kColumns = 10;
constexpr int kCellWidth = 190;
constexpr int kCellHeight = 100;
constexpr int kLabelHeight = 14;

QImage sheet(TestWindow& window)
{
    const auto leaves = dj::view::skin_button_leaves();
    const int rows = int((leaves.size() + kColumns - 1) / kColumns);
    QImage image(kColumns * kCellWidth, rows * kCellHeight + 2 * kLabelHeight, QImage::Format_ARGB32);
    image.fill(QColor(0x12, 0x12, 0x12));
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(QColor(0xE6, 0xE6, 0xE6));
    painter.drawText(QRect(4, 0, image.width() - 8, 2 * kLabelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("%1 button leaves: each cell shows the class name, then the button unchecked "
                                    "(left) and checked (right; \"-\" when it is not checkable)")
                         .arg(leaves.size()));

    auto* stage = new QWidget(&window);
    stage->setAutoFillBackground(true);
    stage->setPalette(QPalette(Qt::black));
    stage->setGeometry(0, 0, 200, 120);
    stage->show();
    int index = 0;
    for (const dj::view::skin_button_leaf& leaf : leaves) {
        const QPoint cell((index % kColumns) * kCellWidth, (index / kColumns) * kCellHeight + 2 * kLabelHeight);
        ++index;
        dj::view::skin_buttons* button = leaf.make(stage);
        button->move(4, 4);
        button->show();
        QApplication::processEvents();
        const QPixmap off = button->grab();
        QPixmap on;
        if (button->isCheckable()) {
            button->setChecked(true);
            QApplication::processEvents();
            on = button->grab();
        }
        delete button;

        painter.setPen(QColor(0x33, 0x33, 0x33));
        painter.drawRect(QRect(cell, QSize(kCellWidth - 1, kCellHeight - 1)));
        painter.setPen(QColor(0xE6, 0xE6, 0xE6));
        painter.drawText(QRect(cell + QPoint(3, 1), QSize(kCellWidth - 6, kLabelHeight)),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(leaf.name));
        const int top = cell.y() + kLabelHeight + 4;
        const int half = kCellWidth / 2;
        for (int side = 0; side < 2; ++side) {
            const QPixmap& picture = side == 0 ? off : on;
            const QRect box(cell.x() + side * half + 4, top, half - 8, kCellHeight - kLabelHeight - 8);
            painter.fillRect(box, Qt::black);
            if (picture.isNull()) {
                painter.drawText(box, Qt::AlignCenter, QStringLiteral("-"));
                continue;
            }
            const QSize size = picture.size().boundedTo(box.size());
            const QRect target(box.center() - QPoint(size.width() / 2, size.height() / 2), size);
            painter.drawPixmap(target, picture);
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: orvane_skin_buttons_sheet <output.png>\n", stderr);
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
        const QImage picture = sheet(window);
        status = picture.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
        if (status != 0)
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
    }
    return status;
}
