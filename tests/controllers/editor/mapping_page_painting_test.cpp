// The mapping files page's two tables as their delegates paint them (grabs
// of the real tables, colours compared at chosen pixels) and the in-place
// edits that the file table's delegate allows.
#include "controllers/editor/device_table_item_delegate.h"
#include "mapping_page_test_support.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtWidgets/QLineEdit>

#include <unistd.h>

namespace {

using namespace mapping_page_test;

// This is the per-channel tolerance for near(); pixel counting below uses a tighter 6.
constexpr int kColourTolerance = 12;

bool near(QRgb pixel, const QColor& colour, int tolerance = kColourTolerance)
{
    // Red, green and blue are each compared within `tolerance`; alpha is ignored.
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// How many pixels of `area` are `colour` (text: its glyphs' full pixels).
int pixelsOf(const QImage& image, const QRect& area, const QColor& colour)
{
    int count = 0;
    // The area is clipped to the image first, so cells partly outside the viewport are not read
    // out of bounds.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += near(image.pixel(x, y), colour, 6) ? 1 : 0;
    }
    return count;
}

// The rightmost column of `area` holding a pixel of `colour`; -1 when none.
int rightmostOf(const QImage& image, const QRect& area, const QColor& colour)
{
    const QRect inside = area.intersected(image.rect());
    // Columns are scanned from right to left and the first hit returns, so the answer is the
    // rightmost column holding the colour.
    for (int x = inside.right(); x >= inside.left(); --x) {
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            if (near(image.pixel(x, y), colour, 6))
                return x;
        }
    }
    return -1;
}

// Where `area` shows exactly `colour` (the glyphs' fully covered pixels,
// whatever the row's background).
QVector<bool> fullPixels(const QImage& image, const QRect& area, const QColor& colour)
{
    QVector<bool> mask;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // The comparison is exact and not near(). Pixels outside the image count as false, so two
        // areas of equal size give masks that line up index by index.
        for (int x = area.left(); x <= area.right(); ++x)
            mask.append(image.rect().contains(x, y) && image.pixel(x, y) == colour.rgb());
    }
    return mask;
}

// These are the exact colours the delegates are expected to paint, for the in-use text, the path
// line, the column divider and the selection shading.
const QColor kInUse(QStringLiteral("#499eb5"));
const QColor kPath(QStringLiteral("#707070"));
const QColor kDivider(QStringLiteral("#698198"));
const QColor kShadeDark(QStringLiteral("#1f1c1e"));
const QColor kShadeGrey(QStringLiteral("#b3b3b3"));
const QColor kWhite(Qt::white);

class MappingPagePainting : public MappingPageTest {
protected:
    // The table's viewport as drawn now, at the page's fixed size.
    static QImage drawn(QTableWidget* table)
    {
        // The update is followed by processEvents so pending painting happens before the grab.
        // RGB32 makes the pixels opaque for comparison.
        table->viewport()->update();
        QCoreApplication::processEvents();
        return table->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static QRect cell(QTableWidget* table, int row, int column)
    {
        return table->visualItemRect(table->item(row, column));
    }
    // The top band of a cell, above the path line.
    static QRect topBand(const QRect& r) { return QRect(r.left(), r.top(), r.width(), 12); }
    // The path line's band.
    static QRect pathBand(const QRect& r) { return QRect(r.left() + 10, r.top() + 16, r.width() - 30, r.height() - 16); }
};

TEST_F(MappingPagePainting, TheFileTableMarksTheFileInUseThePathsOfWritableFilesAndTheSelection)
{
    plugDevice("Deck A");
    writeFactoryMapping(QStringLiteral("factory.xml"), mappingText(QStringLiteral("Deck A"), QStringLiteral("Factory")));
    writeMapping(QStringLiteral("deck.xml"), mappingText(QStringLiteral("Deck A"), QStringLiteral("In use")));
    // a-plain has no description attribute, while b-spelled's description is the text the empty
    // one is expected to be painted as.
    writeMapping(QStringLiteral("a-plain.xml"),
                 replaced(mappingText(QStringLiteral("Deck A"), QStringLiteral("Plain")), " description=\"Two decks\"",
                          ""));
    writeMapping(QStringLiteral("b-spelled.xml"),
                 replaced(mappingText(QStringLiteral("Deck A"), QStringLiteral("Spelled")), "Two decks",
                          "Midi mapping for current device"));
    writeMapping(QStringLiteral("c-gone.xml"), mappingText(QStringLiteral("Deck A"), QStringLiteral("Gone")));
    openPage();
    window()->setFixedSize(1000, 700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listShown(); }, kWait));
    ASSERT_EQ(rows().size(), 5);
    // c-gone is removed after listing, so its row stays while its file can no longer be written.
    ASSERT_TRUE(QFile::remove(userMappingPath(QStringLiteral("c-gone.xml"))));
    QTableWidget* table = mappingTable();
    // Neither a selection nor a current cell is set, so the first grab shows every row unselected.
    table->clearSelection();
    table->setCurrentCell(-1, -1);
    const int inUse = rowOf(QStringLiteral("deck.xml"));
    ASSERT_EQ(inUseRow(), inUse);
    const int plain = rowOf(QStringLiteral("a-plain.xml"));
    const int spelled = rowOf(QStringLiteral("b-spelled.xml"));
    const int gone = rowOf(QStringLiteral("c-gone.xml"));
    const QImage image = drawn(table);

    for (int column = 0; column < 2; ++column) {
        SCOPED_TRACE(column);
        // In both columns, the in-use row's top text is in kInUse with no white, the plain row's
        // is white with no kInUse, and the rows are 40 pixels high.
        EXPECT_GT(pixelsOf(image, topBand(cell(table, inUse, column)), kInUse), 5);
        EXPECT_EQ(pixelsOf(image, topBand(cell(table, inUse, column)), kWhite), 0);
        EXPECT_GT(pixelsOf(image, topBand(cell(table, plain, column)), kWhite), 5);
        EXPECT_EQ(pixelsOf(image, topBand(cell(table, plain, column)), kInUse), 0);
        EXPECT_EQ(cell(table, plain, column).height(), 40);
    }
    // The path line, in its own grey in the row in use too; none for a file
    // that cannot be written.
    for (const int row : {inUse, plain, spelled})
        EXPECT_GT(pixelsOf(image, pathBand(cell(table, row, 1)), kPath), 5) << row;
    EXPECT_EQ(pixelsOf(image, pathBand(cell(table, gone, 1)), kPath), 0);
    EXPECT_EQ(pixelsOf(image, pathBand(cell(table, gone, 0)), kPath), 0) << "no path under the name";
    // The empty description is drawn as the default text; the item keeps it empty.
    const QRect plainText = topBand(cell(table, plain, 1));
    const QRect spelledText = topBand(cell(table, spelled, 1));
    // Equal masks of exact white pixels mean the plain row's empty description is drawn with the
    // same glyphs as the spelled one.
    EXPECT_EQ(fullPixels(image, plainText, kWhite), fullPixels(image, spelledText, kWhite));
    EXPECT_GT(fullPixels(image, plainText, kWhite).count(true), 5);
    EXPECT_TRUE(table->item(plain, 1)->text().isEmpty());
    // Column 0's divider along the cell's right edge, in every row.
    for (const int row : {inUse, plain, gone}) {
        const QRect r = cell(table, row, 0);
        // The divider is sampled at column 0's right edge, mid-height; column 1's right edge must
        // not show it.
        EXPECT_TRUE(near(image.pixel(r.right(), r.center().y()), kDivider)) << row;
    }
    EXPECT_FALSE(near(image.pixel(cell(table, plain, 1).right(), cell(table, plain, 1).center().y()), kDivider));

    // The selected row: dark at each cell's left, grey at its right.
    table->selectRow(plain);
    const QImage selected = drawn(table);
    for (int column = 0; column < 2; ++column) {
        SCOPED_TRACE(column);
        const QRect r = cell(table, plain, column);
        // Column 0 is sampled 3 pixels in from its right edge to keep clear of the divider, and
        // column 1 one pixel in. The same points in the unselected grab must be black.
        const int right = column == 0 ? r.right() - 3 : r.right() - 1;
        EXPECT_TRUE(near(selected.pixel(r.left() + 1, r.bottom() - 1), kShadeDark, 20));
        EXPECT_TRUE(near(selected.pixel(right, r.bottom() - 1), kShadeGrey, 20));
        EXPECT_TRUE(near(image.pixel(right, r.bottom() - 1), Qt::black, 20)) << "not before the selection";
    }
    // The divider is still drawn over a selected row.
    EXPECT_TRUE(near(selected.pixel(cell(table, plain, 0).right(), cell(table, plain, 0).center().y()), kDivider));
}

TEST_F(MappingPagePainting, TheControllerTableNamesTheKindAndCentresThePictureAtTheTop)
{
    plugDevice("Deck A");
    plugDevice("Deck B");
    openPage();
    window()->setFixedSize(1000, 700);
    QTableWidget* table = deviceTable();
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->rowCount() == 2; }, kWait));
    // The delegate's data is edited directly: row 1 is marked as HID, row 0 gets a 21 by 12 red
    // picture, and row 1 gets an empty one.
    dj::device_table_item_delegate& rows = mappingPage->device_rows();
    ASSERT_EQ(rows._ids.size(), 2);
    rows._ids[1].hid = true;
    QImage picture(21, 12, QImage::Format_RGB32);
    picture.fill(Qt::red);
    rows._pictures[0] = picture;
    rows._pictures[1] = QImage();
    table->clearSelection();
    table->setCurrentCell(-1, -1);
    const QImage image = drawn(table);

    const QFontMetrics metrics(table->viewport()->font());
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const QRect r = cell(table, row, 0);
        // The expected text is the first name plus " (HID)" or " (MIDI)".
        const QString expected = rows._ids[row].names.first() + (row == 1 ? QStringLiteral(" (HID)") : QStringLiteral(" (MIDI)"));
        // The rightmost white pixel, leaving out the 3-pixel strip at the divider, must sit within
        // 4 pixels of 5 plus the text's advance. This compares viewport x against a width, so it
        // expects column 0 to start at x 0.
        const int right = rightmostOf(image, r.adjusted(0, 0, -3, 0), kWhite);
        EXPECT_NEAR(right, 5 + metrics.horizontalAdvance(expected), 4) << expected.toStdString();
        // There must be no white in the upper half less 5 pixels.
        EXPECT_EQ(pixelsOf(image, QRect(r.left(), r.top(), r.width() - 3, r.height() / 2 - 5), kWhite), 0)
            << "the name starts below the middle";
        EXPECT_TRUE(near(image.pixel(r.right(), r.center().y()), kDivider));
    }
    const QRect pictured = cell(table, 0, 1);
    // This is the cell's horizontal middle less half the picture width. For example, a cell from
    // 300 to 599 gives 300 + 149 - 10 = 439.
    const int left = pictured.left() + (pictured.right() - pictured.left()) / 2 - picture.width() / 2;
    // The top-left and bottom-right picture pixels must be red, while one pixel to the left and
    // two below the picture must not be. This pins the picture to the cell's top and centre.
    EXPECT_TRUE(near(image.pixel(left, pictured.top()), Qt::red));
    EXPECT_TRUE(near(image.pixel(left + picture.width() - 1, pictured.top() + picture.height() - 1), Qt::red));
    EXPECT_FALSE(near(image.pixel(left - 1, pictured.top()), Qt::red));
    EXPECT_FALSE(near(image.pixel(left, pictured.top() + picture.height() + 2), Qt::red));
    // Row 1's empty picture must leave no red anywhere in its cell.
    EXPECT_EQ(pixelsOf(image, cell(table, 1, 1), Qt::red), 0) << "no picture, nothing drawn";

    table->selectRow(1);
    const QImage selected = drawn(table);
    const QRect r = cell(table, 1, 1);
    // The controller table's selected row is shaded dark at the left and grey at the right, like
    // the file table.
    EXPECT_TRUE(near(selected.pixel(r.left() + 1, r.bottom() - 1), kShadeDark, 20));
    EXPECT_TRUE(near(selected.pixel(r.right() - 1, r.bottom() - 1), kShadeGrey, 20));
}

class MappingPageCellEdits : public MappingPageTest {
protected:
    QLineEdit* openEditor(int row, int column)
    {
        // Sets the current cell and asks to edit it, then waits up to 1000 ms for a visible
        // QLineEdit in the viewport, taking the last one found. It returns nullptr when none
        // appears, which is how a test sees that a cell refuses to edit.
        QTableWidget* table = mappingTable();
        table->setCurrentCell(row, column);
        table->editItem(table->item(row, column));
        QLineEdit* open = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                for (QLineEdit* editor : table->viewport()->findChildren<QLineEdit*>()) {
                    if (!editor->isHidden())
                        open = editor;
                }
                return open != nullptr;
            },
            1000);
        return shown ? open : nullptr;
    }
    // Ends the edit with `key` pressed on the editor, as a user ends it
    // (Enter commits, Escape drops), and waits for the editor to go.
    void closeEditor(QLineEdit* editor, Qt::Key key)
    {
        // The QPointer reads as null once the editor is deleted, so the wait cannot touch a
        // deleted widget.
        QPointer<QLineEdit> open(editor);
        QTest::keyClick(editor, key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !open || open->isHidden(); }, kWait));
    }
};

TEST_F(MappingPageCellEdits, OnlyWritableFilesOpenALineEditorWithTheStoredText)
{
    plugDevice("Deck A");
    writeFactoryMapping(QStringLiteral("factory.xml"), mappingText(QStringLiteral("Deck A"), QStringLiteral("Factory")));
    writeMapping(QStringLiteral("plain.xml"),
                 replaced(mappingText(QStringLiteral("Deck A"), QStringLiteral("Plain")), " description=\"Two decks\"",
                          ""));
    writeMapping(QStringLiteral("locked.xml"), mappingText(QStringLiteral("Deck A"), QStringLiteral("Locked")));
    writeMapping(QStringLiteral("gone.xml"), mappingText(QStringLiteral("Deck A"), QStringLiteral("Gone")));
    // locked.xml is made read-only for its owner and group, and its owner's permissions are
    // restored at the end of the test.
    QFile::setPermissions(userMappingPath(QStringLiteral("locked.xml")), QFile::ReadOwner | QFile::ReadGroup);
    openPage();
    window()->setFixedSize(1000, 700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listShown(); }, kWait));
    ASSERT_TRUE(QFile::remove(userMappingPath(QStringLiteral("gone.xml"))));

    // The file table's own items keep the texts; the description stays empty.
    QLineEdit* editor = openEditor(rowOf(QStringLiteral("plain.xml")), 1);
    ASSERT_TRUE(editor);
    // The editor opens with the stored empty text, not with the default text that is painted.
    EXPECT_EQ(editor->text(), QString());
    closeEditor(editor, Qt::Key_Escape);
    EXPECT_EQ(mappingPage->row_states().at(rowOf(QStringLiteral("plain.xml"))), 0) << "nothing committed";

    QStringList closed = {QStringLiteral("factory.xml"), QStringLiteral("gone.xml")};
    // Permissions bind every user but the superuser.
    if (geteuid() != 0)
        closed << QStringLiteral("locked.xml");
    for (const QString& file : closed) {
        SCOPED_TRACE(file.toStdString());
        // Only files that cannot be written are required to refuse an editor; writability is
        // checked at run time because it depends on the user and the folder.
        const bool writable = QFileInfo(rows().at(rowOf(file)).filePath).isWritable();
        if (!writable) {
            EXPECT_FALSE(openEditor(rowOf(file), 0));
        }
        // None of these rows may end up marked as edited.
        EXPECT_EQ(mappingPage->row_states().at(rowOf(file)), 0);
    }
    QFile::setPermissions(userMappingPath(QStringLiteral("locked.xml")), QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(MappingPageCellEdits, ATypedAndCommittedTextBecomesTheRowsHeaderAndMarksTheRowEdited)
{
    plugDevice("Deck A");
    writeMapping(QStringLiteral("a.xml"), mappingText(QStringLiteral("Deck A"), QStringLiteral("First")));
    writeMapping(QStringLiteral("b.xml"), mappingText(QStringLiteral("Deck A"), QStringLiteral("Second")));
    writeMapping(QStringLiteral("c.xml"), mappingText(QStringLiteral("Deck A"), QStringLiteral("Third")));
    openPage();
    window()->setFixedSize(1000, 700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listShown(); }, kWait));
    ASSERT_EQ(rows().size(), 3);

    const struct {
        const char* file;
        int column;
        const char* typed;
        const char* name;         // the row's name afterwards
        const char* description;  // the row's description afterwards
    } cases[] = {
        {"b.xml", 0, "Club set", "Club set", "Two decks"},
        {"c.xml", 1, "Lights on channel 3", "Third", "Lights on channel 3"},
        {"b.xml", 1, "", "Club set", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " column " + std::to_string(c.column));
        const QString file = QString::fromLatin1(c.file);
        const QByteArray bytes = mapping_test::readFile(userMappingPath(file));
        QLineEdit* editor = openEditor(rowOf(file), c.column);
        ASSERT_TRUE(editor);
        // Select all and Backspace clear the stored text, so the typed text replaces it rather
        // than being appended.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, QString::fromUtf8(c.typed));
        closeEditor(editor, Qt::Key_Return);

        const int row = rowOf(file);
        ASSERT_GE(row, 0);
        EXPECT_EQ(rows().at(row).mapName, QString::fromUtf8(c.name));
        EXPECT_EQ(rows().at(row).description, QString::fromUtf8(c.description));
        // State 1 marks the row as edited, and the table's items show the new texts, while the
        // file's bytes stay unchanged.
        EXPECT_EQ(mappingPage->row_states().at(row), 1);
        EXPECT_EQ(mappingTable()->item(row, 0)->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(mappingTable()->item(row, 1)->text(), QString::fromUtf8(c.description));
        EXPECT_EQ(mapping_test::readFile(userMappingPath(file)), bytes) << "the file waits for apply";
    }
    // a.xml was never edited, so its state stays 0 and it keeps its original header.
    const int untouched = rowOf(QStringLiteral("a.xml"));
    EXPECT_EQ(mappingPage->row_states().at(untouched), 0);
    EXPECT_EQ(rows().at(untouched).mapName, QStringLiteral("First"));
    EXPECT_EQ(rows().at(untouched).description, QStringLiteral("Two decks"));
    EXPECT_EQ(mappingPage->row_states().size(), rows().size());
}

}  // namespace
