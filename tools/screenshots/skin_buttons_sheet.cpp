// Saves a contact sheet of every button leaf of the skin: each built from the
// leaf list inside a "resizable_skin" window with the views' test bench
// engine, drawn once unchecked and once checked (a leaf that is not
// checkable shows "-" in place of its checked picture), under its class name.
//
//   orvane_skin_buttons_sheet <output.png>
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise. Settings live in a
// temporary folder that is removed at exit.
#include "contact_sheet.h"
#include "ui/skin/elements/skin_button_leaves.h"

namespace {

using orvane::test::views::TestWindow;

constexpr int kColumns = 10;
constexpr QSize kCell(190, 100);

QImage sheet(TestWindow& window)
{
    const auto leaves = dj::view::skin_button_leaves();
    QImage image = orvane::tools::newSheet(kColumns, kCell, int(leaves.size()));
    QPainter painter(&image);
    orvane::tools::startSheet(painter, image,
                              QStringLiteral("%1 button leaves: each cell shows the class name, then the button "
                                             "unchecked (left) and checked (right; \"-\" when it is not checkable)")
                                  .arg(leaves.size()));

    auto* stage = new QWidget(&window);
    stage->setAutoFillBackground(true);
    stage->setPalette(QPalette(Qt::black));
    stage->setGeometry(0, 0, 200, 120);
    stage->show();
    int index = 0;
    for (const dj::view::skin_button_leaf& leaf : leaves) {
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

        const QPoint cell = orvane::tools::drawCell(painter, kColumns, kCell, index++, QString::fromLatin1(leaf.name));
        const int top = cell.y() + orvane::tools::kSheetLabelHeight + 4;
        const int half = kCell.width() / 2;
        for (int side = 0; side < 2; ++side) {
            const QPixmap& picture = side == 0 ? off : on;
            const QRect box(cell.x() + side * half + 4, top, half - 8,
                            kCell.height() - orvane::tools::kSheetLabelHeight - 8);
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
    return orvane::tools::runSheetTool(argc, argv, 1, "usage: orvane_skin_buttons_sheet <output.png>\n",
                                       [](orvane::test::views::BenchEngine&, TestWindow& window, char** paths) {
                                           return orvane::tools::saveSheet(sheet(window), paths[0]);
                                       });
}
