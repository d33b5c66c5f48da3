// The genre colour editor of the browser page: the model under Qt's model
// tester, the add dialog's name check and colour choice, adding and removing
// genres on the page, the colour cell's dialog, merging colours into a
// record, and the painted table.
#include "settings/add_genre_dialog.h"
#include "settings/genre_item_delegate.h"
#include "settings/genre_table_model.h"
#include "settings/genre_widget.h"
#include "settings/settings_browser.h"

#include "app/base/app_settings.h"
#include "app/base/settings_test_support.h"
#include "settings/types/cfg_browser.h"

#include "library/db/library_db_test_support.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using dj::AddGenreDialog;
using dj::GenreTableModel;
using dj::GenreWidget;
using Map = QMap<QString, QString>;

// Runs `answer` on the next modal widget of type T once it is shown; gives
// up after two seconds. Deleting the returned timer gives up at once.
template <typename T>
QPointer<QTimer> whenModal(std::function<void(T*)> answer)
{
    // The timer must be armed before the call that opens the modal, since that call blocks in the
    // dialog's own event loop. The ticks run inside that loop and find the dialog there. The timer
    // has no parent and deletes itself once it answers or gives up.
    auto* timer = new QTimer;
    // A tick count shared by every copy of the lambda: at 10 ms a tick, 200 ticks make the
    // two-second limit.
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, answer] {
        // A modal of another type, or no modal yet, is not answered, and polling goes on until the
        // count runs out.
        if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before answering, because the answer may click a button that opens another
            // modal in a nested loop, and a tick arriving there must not answer a second time.
            timer->stop();
            answer(modal);
            // deleteLater rather than delete, because this runs inside the timer's own timeout
            // signal.
            timer->deleteLater();
        } else if (++*waited > 200) {
            // The 201st tick, about two seconds in, stops and frees the timer without answering.
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
    // The guarded pointer turns null once the timer has freed itself, so a caller that deletes it
    // later touches no freed object.
    return timer;
}

// Must be called before the click that opens the colour dialog; it checks that the dialog opens at
// red, then accepts the given colour.
void pickColor(const QColor& color)
{
    whenModal<QColorDialog>([color](QColorDialog* dialog) {
        EXPECT_EQ(dialog->currentColor(), QColor(Qt::red));  // always starts at red
        dialog->setCurrentColor(color);
        dialog->accept();
    });
}

// Rejects the next colour dialog, so the caller exercises the cancel path.
void cancelColor()
{
    whenModal<QColorDialog>([](QColorDialog* dialog) { dialog->reject(); });
}

// With Fatal reporting, any inconsistency the tester finds in the model's signals or data ends the
// test at once.
TEST(GenreTableModel, PassesTheModelTesterThroughChanges)
{
    GenreTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Names that differ only in case stay separate rows, in code-point order: 'A' (0x41), then 'R'
    // (0x52), then 'r' (0x72), giving Ambient, Rock, rock.
    model.setColors({{"Rock", Qt::blue}, {"rock", Qt::green}, {"Ambient", Qt::red}});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Ambient"));
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("Rock"));  // upper case first
    EXPECT_EQ(model.index(2, 0).data().toString(), QStringLiteral("rock"));
    // The colour lives only in column 1 and only under GenreColorRole; that cell has no display
    // text, and the name cell carries no colour.
    EXPECT_EQ(model.index(1, 1).data(GenreTableModel::GenreColorRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_FALSE(model.index(1, 1).data(Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.index(1, 0).data(GenreTableModel::GenreColorRole).isValid());
    EXPECT_FALSE(model.index(3, 0).isValid());
    // Row 0 is Ambient, so its colour changes; removing row 1 then drops Rock and leaves Ambient
    // and rock.
    model.setRowColor(0, Qt::yellow);
    EXPECT_EQ(model.genreColors().value("Ambient"), QColor(Qt::yellow));
    model.removeGenreAt(1);
    EXPECT_EQ(model.genreColors().keys(), (QStringList{"Ambient", "rock"}));
    // These also run under the tester, so their change signals are checked too.
    model.updateView();
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(AddGenreDialog, TheNameCheck)
{
    // Leading or trailing spaces and signs are among the cases. For each name, the dialog's
    // verdict and the static check on the trimmed text must agree.
    const std::pair<const char*, bool> cases[] = {
        {"Rock", true}, {"1.5", true}, {"00", true},  {"-0", true},  {"", false},
        {"   ", false}, {"0", false},  {" 12 ", false}, {"-3", false}, {"+5", false},
    };
    for (const auto& [name, valid] : cases) {
        SCOPED_TRACE(name);
        AddGenreDialog dialog;
        dialog.nameEditor()->setText(QString::fromLatin1(name));
        QString shown;
        if (!valid) {
            // Only a refused name brings up the warning box. Its text and title are recorded,
            // joined by '|', and Ok is pressed, which leaves the add dialog open.
            whenModal<QMessageBox>([&shown](QMessageBox* box) {
                shown = box->text() + QLatin1Char('|') + box->windowTitle();
                box->button(QMessageBox::Ok)->click();
            });
        }
        // Shown without exec, so the click below does not block; only the warning box runs a modal
        // loop, and the timer answers it there.
        dialog.show();
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        // An accepted dialog hides and reports Accepted; a refused one stays visible.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, valid);
        EXPECT_EQ(dialog.isVisible(), !valid);
        EXPECT_EQ(shown, valid ? QString() : QStringLiteral("Enter a valid genre name first!|Add Genre"));
        EXPECT_EQ(AddGenreDialog::isValidGenreName(QString::fromLatin1(name).trimmed()), valid);
    }
}

TEST(AddGenreDialog, APickedColourStaysWhenALaterPickIsCancelled)
{
    AddGenreDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.color(), QColor(Qt::red));
    // The first pick sets the colour and gives the button an icon; the cancelled second pick must
    // leave that colour as it was.
    pickColor(QColor(10, 20, 30));
    QTest::mouseClick(dialog.colorButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.color(), QColor(10, 20, 30));
    EXPECT_FALSE(dialog.colorButton()->icon().isNull());
    cancelColor();
    QTest::mouseClick(dialog.colorButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.color(), QColor(10, 20, 30));  // not transparent black
}

TEST(CfgBrowser, UpdateGenreColorsOverOverwriteAndClearFirst)
{
    const QMap<QString, QColor> given = {{"Rock", QColor(1, 2, 3)}, {"Dub", QColor(4, 5, 6)}};
    struct Case {
        bool overwrite;
        bool clearFirst;
        Map expected;
    };
    // Rock starts at #0000ff and Dub is new. Without overwrite, Rock keeps its old text and only
    // Dub is added. With overwrite, Rock becomes #010203, the hex of (1, 2, 3). Clearing first
    // drops Jazz, so only the given pairs remain whatever overwrite says.
    const Case cases[] = {
        {false, false, {{"Jazz", "#000000"}, {"Rock", "#0000ff"}, {"Dub", "#040506"}}},
        {true, false, {{"Jazz", "#000000"}, {"Rock", "#010203"}, {"Dub", "#040506"}}},
        {false, true, {{"Rock", "#010203"}, {"Dub", "#040506"}}},
        {true, true, {{"Rock", "#010203"}, {"Dub", "#040506"}}},
    };
    for (const Case& c : cases) {
        dj::cfg_browser record;
        record.genres = {{"Jazz", "#000000"}, {"Rock", "#0000ff"}};
        record.UpdateGenreColors(given, c.overwrite, c.clearFirst);
        EXPECT_EQ(record.genres, c.expected) << c.overwrite << c.clearFirst;
    }
}

// The page over a fresh store and library, with its genre buttons.
class GenreEditor : public orvane::test::SettingsStoreTest {
protected:
    // The store is set up, and the library database cleaned and its files removed, before the page
    // is built. This way the page reads no state from an earlier test and starts with Jazz, Rap,
    // Rock and Techno.
    void SetUp() override
    {
        SettingsStoreTest::SetUp();
        dj::dbase::HPlaylistDatabase::Cleanup(nullptr, nullptr);
        library_db_test::removeDatabaseFiles(library_db_test::mainFile());
        page = std::make_unique<dj::settings_browser>();
        // A fixed size gives the table the same geometry on every run, and the row-height and
        // pixel checks depend on it.
        page->resize(573, 442);
        page->show();
        table = page->genreTable();
    }
    void TearDown() override
    {
        // The page goes first, while the store and database it was built over still exist. The
        // browser record is reset last, so the next test starts from the default one.
        page.reset();
        dj::dbase::HPlaylistDatabase::Cleanup(nullptr, nullptr);
        library_db_test::removeDatabaseFiles(library_db_test::mainFile());
        SettingsStoreTest::TearDown();
        dj::global_settings.browser.set(dj::cfg_browser{});
    }
    // Adds through the page's button and the dialog: types the name, picks
    // the colour when one is given, presses Ok.
    void add(const QString& name, const QColor& color = QColor())
    {
        // Armed before the add button is clicked, since that click blocks in the dialog. Inside
        // the answer the pattern nests: the colour dialog is armed before the colour button is
        // clicked, and Ok closes the add dialog so the outer click returns.
        whenModal<AddGenreDialog>([name, color](AddGenreDialog* dialog) {
            dialog->nameEditor()->setText(name);
            if (color.isValid()) {
                pickColor(color);
                QTest::mouseClick(dialog->colorButton(), Qt::LeftButton);
            }
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
        QTest::mouseClick(button("btnAddGenre"), Qt::LeftButton);
    }
    QPushButton* button(const char* name) const { return page->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QStringList genres() const { return table->genreColors().keys(); }

    std::unique_ptr<dj::settings_browser> page;
    GenreWidget* table = nullptr;
};

TEST_F(GenreEditor, AddingSetsOrReplacesAColourAndKeepsTheRowHeight)
{
    // A genre added without picking a colour gets the dialog's starting red.
    add(QStringLiteral("Dub"));
    EXPECT_EQ(table->genreColors().value("Dub").name(), QStringLiteral("#ff0000"));  // no colour chosen
    // Adding an existing name replaces its colour instead of adding a row.
    add(QStringLiteral("Rock"), QColor(1, 2, 3));
    EXPECT_EQ(genres(), (QStringList{"Dub", "Jazz", "Rap", "Rock", "Techno"}));
    EXPECT_EQ(table->genreColors().value("Rock"), QColor(1, 2, 3));
    add(QStringLiteral("rock"));
    EXPECT_EQ(genres(), (QStringList{"Dub", "Jazz", "Rap", "Rock", "Techno", "rock"}));
    // Every row keeps an equal share of the table's size hint; with six rows and, say, a 180-pixel
    // hint, each row is 30 pixels.
    const int height = table->sizeHint().height() / 6;
    for (int row = 0; row < table->genreModel()->rowCount(); ++row)
        EXPECT_EQ(table->rowHeight(row), height) << row;
    EXPECT_FALSE(page->current_settings().genres.contains("Dub"));  // until a removal or a store
}

// Rejecting with a name typed in adds nothing, and the four starting genres remain.
TEST_F(GenreEditor, ClosingTheAddDialogAddsNothing)
{
    whenModal<AddGenreDialog>([](AddGenreDialog* dialog) {
        dialog->nameEditor()->setText(QStringLiteral("Dub"));
        dialog->reject();
    });
    QTest::mouseClick(button("btnAddGenre"), Qt::LeftButton);
    EXPECT_EQ(genres(), (QStringList{"Jazz", "Rap", "Rock", "Techno"}));
}

TEST_F(GenreEditor, RemovingMakesThePageListEqualTheTable)
{
    add(QStringLiteral("Dub"));
    // With no row selected, the click removes nothing but still copies the table into the page's
    // list, which then includes Dub.
    QTest::mouseClick(button("btnRemoveGenre"), Qt::LeftButton);  // nothing selected
    EXPECT_EQ(genres(), (QStringList{"Dub", "Jazz", "Rap", "Rock", "Techno"}));
    EXPECT_EQ(page->current_settings().genres.keys(), genres());

    // Row 2 of Dub, Jazz, Rap, Rock, Techno is Rap.
    table->selectRow(2);
    QTest::mouseClick(button("btnRemoveGenre"), Qt::LeftButton);
    EXPECT_EQ(genres(), (QStringList{"Dub", "Jazz", "Rock", "Techno"}));
    EXPECT_EQ(page->current_settings().genres.keys(), genres());
    page->apply_settings();
    page->close_settings();
    EXPECT_EQ(dj::global_settings.browser.get().genres.keys(), genres());
}

// A press opens the dialog, and so does the release that follows it (here
// after the dialog closed; under a real mouse it falls into the dialog).
TEST_F(GenreEditor, APressOnAColourCellOpensTheDialogAtRed)
{
    // Row 2 of the starting genres is Rock; column 1 is its colour cell and column 0 its name.
    const QModelIndex rock = table->genreModel()->index(2, 1);
    const QModelIndex rockName = table->genreModel()->index(2, 0);
    ASSERT_EQ(table->genreModel()->genreAt(2), QStringLiteral("Rock"));
    const QPoint swatch = table->visualRect(rock).center();
    pickColor(QColor(200, 100, 50));
    // The press opens the colour dialog modally, and the pick armed above answers it inside that
    // loop, so the new colour is set when the press returns.
    QTest::mousePress(table->viewport(), Qt::LeftButton, {}, swatch);
    EXPECT_EQ(table->genreColors().value("Rock"), QColor(200, 100, 50));
    cancelColor();
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, swatch);
    EXPECT_EQ(table->genreColors().value("Rock"), QColor(200, 100, 50));  // a cancel changes nothing
    EXPECT_EQ(page->current_settings().genres.value("Rock"), QStringLiteral("#0000ff"));  // until stored

    // The name cell only selects.
    auto opened = std::make_shared<bool>(false);
    // Armed only to catch a dialog that should not open: it records the opening and rejects it.
    // Deleting it after the click keeps it from answering a later dialog. If it already freed
    // itself, the pointer is null and the delete does nothing.
    QPointer<QTimer> watch = whenModal<QColorDialog>([opened](QColorDialog* dialog) {
        *opened = true;
        dialog->reject();
    });
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(rockName).center());
    delete watch.data();
    EXPECT_FALSE(*opened);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(2, QModelIndex()));
    page->apply_settings();
    page->close_settings();
    // #c86432 is (200, 100, 50) in hex: c8 = 200, 64 = 100, 32 = 50.
    EXPECT_EQ(dj::global_settings.browser.get().genres.value("Rock"), QStringLiteral("#c86432"));
}

TEST_F(GenreEditor, SwatchesShowTheColourAndOddRowsTheGradient)
{
    table->genreModel()->clear();
    // The third colour text does not parse, so its swatch is drawn black.
    table->UpdateGenreColorPairs({{"A", "#102030"}, {"B", "#abcdef"}, {"C", "not a colour"}});
    table->applyRowHeights();
    const QImage picture = table->viewport()->grab().toImage();
    const auto swatchPixel = [&](int row) {
        const QRect cell = table->visualRect(table->genreModel()->index(row, 1));
        // The swatch is a 16-pixel square set 5 pixels in from the cell's top-left corner, so 5 +
        // 8 = 13 pixels in each direction lands at its centre.
        return picture.pixelColor(cell.topLeft() + QPoint(5 + 8, 5 + 8));
    };
    EXPECT_EQ(swatchPixel(0), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(swatchPixel(1), QColor(0xab, 0xcd, 0xef));
    EXPECT_EQ(swatchPixel(2), QColor(Qt::black));

    const QRect odd = table->visualRect(table->genreModel()->index(1, 0));
    // Odd rows get a horizontal gradient. The leftmost and rightmost pixels, one above the row's
    // bottom, must match the delegate's two end colours within 2 per channel.
    const QColor left = picture.pixelColor(0, odd.bottom() - 1);
    const QColor right = picture.pixelColor(picture.width() - 1, odd.bottom() - 1);
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
            && std::abs(a.blue() - b.blue()) <= 2;
    };
    EXPECT_TRUE(near(left, dj::GenreItemDelegate::oddRowLeft())) << left.name().toStdString();
    EXPECT_TRUE(near(right, dj::GenreItemDelegate::oddRowRight())) << right.name().toStdString();
    const QRect even = table->visualRect(table->genreModel()->index(0, 0));
    EXPECT_EQ(picture.pixelColor(0, even.bottom() - 1), QColor(Qt::black));
}

// Jazz is black by default and sits on a black row: its swatch still shows.
TEST_F(GenreEditor, ABlackSwatchOnABlackRowIsFramed)
{
    table->genreModel()->clear();
    table->UpdateGenreColorPairs({{"Jazz", "#000000"}});
    table->applyRowHeights();
    const QImage picture = table->viewport()->grab().toImage();
    const QRect swatch(table->visualRect(table->genreModel()->index(0, 1)).topLeft() + QPoint(5, 5), QSize(16, 16));
    EXPECT_EQ(picture.pixelColor(swatch.center()), QColor(Qt::black));
    // Counts the pixels in the swatch square brighter than lightness 64. The swatch itself is
    // black, so lit pixels can only come from an outline.
    int lit = 0;
    for (int x = swatch.left(); x <= swatch.right(); ++x) {
        for (int y = swatch.top(); y <= swatch.bottom(); ++y)
            lit += picture.pixelColor(x, y).lightness() > 64 ? 1 : 0;
    }
    // 48 = 4 × 12, as many lit pixels as four sides of twelve each.
    EXPECT_GE(lit, 4 * (16 - 4)) << "the swatch's outline is drawn";
}

}  // namespace
