#pragma once
// A track table as the browser shows it, over the real model and a real
// library: an offscreen QTableView with the track delegate and header, a
// handful of known tracks under key 0, the library's column order and
// visible columns set as the table view sets them, and the viewport's
// pixels.
#include "library/db/covers/cover_image_manager.h"
#include "library/models/track_table_fixture.h"
#include "library/models/widgets/track_header_view.h"
#include "library/models/widgets/track_item_delegate.h"
#include "track_table_columns.h"

#include <QtCore/QDir>
#include <QtGui/QPalette>
#include <QtTest/QTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>

#include <memory>

namespace library_widgets_test {

using namespace dj::dbase;  // the column numbers

// The columns shown by default in these tests, in header order.
inline const QList<int> kShownColumns = {COLUMN_title, COLUMN_artist, COLUMN_genre, COLUMN_coverimage, COLUMN_rating};

inline QColor viewBase() { return QColor(10, 60, 10); }
inline QColor viewHighlight() { return QColor(200, 0, 0); }

class TrackTableView : public library_models_test::TrackTableFixture {
protected:
    void SetUp() override
    {
        TrackTableFixture::SetUp();
        // The cover cells ask the cover finder of each test's library.
        dj::CoverImageManager::getInstance()->resetForTests();
        setColumns(orvane::bench::trackTableColumnsInOrder(), kShownColumns);
        ASSERT_EQ(library()->GetVisibleColumnList(), kShownColumns);
        library()->SetGenreColor(QStringLiteral("House"));
        const char* titles[] = {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"};
        const char* ratings[] = {"0", "3", "5", "1", "2000000000", "-4"};
        for (int k = 0; k < 6; ++k) {
            tracks.append(knownTrack(QDir::homePath() + QStringLiteral("/music/%1.mp3").arg(k),
                                     {{COLUMN_title, QLatin1String(titles[k])},
                                      {COLUMN_artist, QStringLiteral("Artist %1").arg(k)},
                                      {COLUMN_genre, QStringLiteral("House")},
                                      {COLUMN_rating, QLatin1String(ratings[k])}}));
        }
        show(tracks);
    }
    void TearDown() override
    {
        view.reset();
        TrackTableFixture::TearDown();
        dj::CoverImageManager::getInstance()->resetForTests();
    }

    // The header position of each column and the shown columns, as the
    // table view stores them (the visible list follows the stored flags).
    static void setColumns(const QList<int>& positions, const QList<int>& shown)
    {
        ASSERT_TRUE(orvane::bench::storeTrackTableColumns(positions, shown));
    }

    // A table over `source` (the model when null) with a new delegate.
    TrackItemDelegate* makeView(int highlightedRow = -1, QColor highlight = QColor(Qt::transparent),
                                bool plain = false, QAbstractItemModel* source = nullptr)
    {
        view = std::make_unique<QTableView>();
        auto* header = new TrackHeaderView(Qt::Horizontal, view.get());
        header->setPlainStyle(plain);
        view->setHorizontalHeader(header);
        auto* delegate = new TrackItemDelegate(view.get(), highlightedRow, highlight, 0, plain);
        view->setItemDelegate(delegate);
        view->setModel(source ? source : model.get());
        view->verticalHeader()->hide();
        view->verticalHeader()->setDefaultSectionSize(24);
        view->setShowGrid(false);
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (int column = 0; column < ColumnCount; ++column) {
            view->setColumnHidden(column, !kShownColumns.contains(column));
            view->setColumnWidth(column, 120);
        }
        QPalette palette = view->palette();
        palette.setColor(QPalette::Base, viewBase());
        palette.setColor(QPalette::Highlight, viewHighlight());
        palette.setColor(QPalette::Text, Qt::white);
        view->setPalette(palette);
        view->resize(5 * 120, 260);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return delegate;
    }

    QImage viewport() const { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QRect cell(int row, int column) const { return view->visualRect(view->model()->index(row, column)); }

    TrackList tracks;
    std::unique_ptr<QTableView> view;
};

// Colours equal within `tolerance` per channel (gradient samples).
inline ::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance = 2)
{
    if (std::abs(actual.red() - expected.red()) <= tolerance &&
        std::abs(actual.green() - expected.green()) <= tolerance &&
        std::abs(actual.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.name().toStdString() << " is not near "
                                         << expected.name().toStdString();
}

}  // namespace library_widgets_test
