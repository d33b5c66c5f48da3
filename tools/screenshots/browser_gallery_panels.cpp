/*
 * Draws three reference sheets. The first shows the browser's button pictures from the
 * ":/sampler/" resources at an enlarged and an actual size, with a button column built beside
 * them. The second stacks the export-name, rename and overwrite-question dialogs, each under a
 * title. The third is a playlist view filled by a sent drag-and-drop and then clicked. Each scene
 * builds its widgets, shows them, processes events and grabs them, then paints the pictures onto a
 * near-black sheet with the shared ink colour and font helper.
 */
#include "browser_gallery_panels.h"

#include "ui/browser/export_format_popup.h"
#include "ui/browser/icon_button.h"
#include "ui/browser/playlist_view.h"
#include "ui/browser/rename_dlg.h"

#include "library/db/playlist_database.h"
#include "library/models/playlist_table_model.h"

#include "app/base/folders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace orvane::gallery {

namespace {

// kInk is the light grey used for labels, and kSheet is the near-black background of every sheet.
const QColor kInk(0xE6, 0xE6, 0xE6);
const QColor kSheet(0x12, 0x12, 0x12);

// Sizes are in pixels rather than points, so label heights match the fixed pixel layout below
// whatever the screen's density.
QFont labelFont(int pixels)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    return font;
}

// The name labels one row of buttonsScene, and each state is one picture drawn in its own
// 190-pixel cell. No set has more than four states, which is the number of cells the sheet's width
// allows for.
struct PictureSet {
    const char* name;
    QStringList states;  // file names below ":/sampler/"
};

const QList<PictureSet>& pictureSets()
{
    // The list is built once, on first use, and its order is the order of the rows on the sheet.
    static const QList<PictureSet> sets = {
        {"extend browser", {"extend_library_normal", "extend_library_hover", "extend_library_pressed"}},
        {"favourite folder", {"favorite_normal", "favorite_disabled", "favorite_hover", "favorite_pressed"}},
        {"create playlist", {"create_plst_normal", "create_plst_hover", "create_plst_pressed"}},
        {"clear played", {"clear_played_normal", "clear_played_disabled", "clear_played_hover", "clear_played_pressed"}},
        {"playlist management", {"playlist_mgmt_normal", "playlist_mgmt_hover", "playlist_mgmt_pressed"}},
        {"party", {"playlist_party_nomal", "playlist_party_over", "playlist_party_pressed"}},
        {"manage library", {"library_mgr_nomal", "library_mgr_hover", "library_mgr_pressed"}},
        {"stop analysis",
         {"stop_analyze_normal", "stop_analyze_disabled", "stop_analyze_over", "stop_analyze_pressed"}},
        {"clear search", {"clear_search_txt_normal", "clear_search_txt_over", "clear_search_txt_pressed"}},
        {"search options", {"search2", "searchOver", "searchPressed"}},
        {"tree arrows", {"arrow_closed", "arrow_open"}},
        {"search field", {"search_box_bgnd"}},
        {"scroll bar", {"h_scroll_bgnd", "h_scroll_thumb"}},
        {"header", {"header_bgnd"}},
    };
    return sets;
}

// For example, "search2" becomes ":/sampler/search2.png".
QString picturePath(const QString& name) { return QStringLiteral(":/sampler/") + name + QStringLiteral(".png"); }

// The button column as the browser builds it: picture buttons in a column
// 45 pixels wide with a margin of 5, the disabled ones greyed.
QPixmap buttonColumn()
{
    QWidget column;
    column.setStyleSheet(QStringLiteral("QWidget {background:#000000;}"));
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(5, 5, 5, 5);
    // Each list gives the normal, disabled, hover and pressed pictures in the order IconButton
    // takes them. An empty name becomes a null path, as for the extend button's disabled state,
    // and several buttons reuse their normal picture as the disabled one.
    const QList<QStringList> buttons = {
        {"extend_library_normal", "", "extend_library_hover", "extend_library_pressed"},
        {"favorite_normal", "favorite_disabled", "favorite_hover", "favorite_pressed"},
        {"create_plst_normal", "create_plst_normal", "create_plst_hover", "create_plst_pressed"},
        {"clear_played_normal", "clear_played_disabled", "clear_played_hover", "clear_played_pressed"},
        {"playlist_mgmt_normal", "playlist_mgmt_normal", "playlist_mgmt_hover", "playlist_mgmt_pressed"},
        {"playlist_party_nomal", "playlist_party_nomal", "playlist_party_over", "playlist_party_pressed"},
        {"library_mgr_nomal", "library_mgr_nomal", "library_mgr_hover", "library_mgr_pressed"},
        {"stop_analyze_normal", "stop_analyze_disabled", "stop_analyze_over", "stop_analyze_pressed"},
    };
    // The buttons are added in list order, which is what the lookup of the last button below
    // depends on.
    for (const QStringList& states : buttons) {
        QStringList paths;
        for (const QString& state : states)
            paths.append(state.isEmpty() ? QString() : picturePath(state));
        auto* button = new IconButton(paths.at(0), paths.at(1), paths.at(2), paths.at(3), &column);
        layout->addWidget(button);
    }
    // The stop-analysis button waits for an analysis: disabled.
    column.findChildren<IconButton*>().last()->setEnabled(false);
    // The width is fixed at 45 first, so adjustSize then sets only the height that the layout
    // needs.
    column.setFixedWidth(45);
    column.adjustSize();
    column.show();
    QApplication::processEvents();
    return column.grab();
}

}  // namespace

QPixmap buttonsScene()
{
    constexpr int kNameWidth = 150;
    constexpr int kCellWidth = 190;
    constexpr int kShown = 96;  // the larger side of a picture as shown, at most
    // Each set shown enlarged by a whole factor (at most 6) that keeps its
    // largest picture within kShown.
    const auto scaleOf = [](const PictureSet& set) {
        // The scale is kShown divided by the largest side, using whole-number division and clamped
        // to between 1 and 6. A 24-pixel picture gives 4, a 10-pixel one gives 9 clamped to 6, and
        // a 120-pixel one gives 0 raised to 1.
        int largest = 1;
        for (const QString& state : set.states) {
            const QSize size = QPixmap(picturePath(state)).size();
            largest = std::max({largest, size.width(), size.height()});
        }
        return std::clamp(kShown / largest, 1, 6);
    };
    const auto rowHeightOf = [&scaleOf](const PictureSet& set) {
        int tallest = 1;
        for (const QString& state : set.states)
            tallest = std::max(tallest, QPixmap(picturePath(state)).height());
        // The 26 extra pixels hold the caption under the pictures; a tallest picture of 24 at
        // scale 4 gives a row 122 high.
        return scaleOf(set) * tallest + 26;
    };
    const QPixmap column = buttonColumn();
    // The width covers the name column, four cells, the button column and a 40-pixel margin; with
    // a 45-wide column that is 150 + 760 + 45 + 40 = 995.
    const int width = kNameWidth + 4 * kCellWidth + column.width() + 40;
    int rowsHeight = 0;
    for (const PictureSet& set : pictureSets())
        rowsHeight += rowHeightOf(set);
    // The height is whichever is taller: the rows below the 30-pixel title, or the column, which
    // is drawn at y 52, plus room below it.
    const int height = std::max(30 + rowsHeight, column.height() + 60);
    QPixmap sheet(width, height);
    sheet.fill(kSheet);
    QPainter painter(&sheet);
    painter.setPen(kInk);
    painter.setFont(labelFont(13));
    painter.drawText(QRect(8, 4, width, 22), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Browser pictures (:/sampler/..., enlarged; actual size at the right of each)"));
    int y = 30;
    for (const PictureSet& set : pictureSets()) {
        const int scale = scaleOf(set);
        const int rowHeight = rowHeightOf(set);
        painter.setFont(labelFont(12));
        painter.setPen(kInk);
        painter.drawText(QRect(8, y, kNameWidth - 10, rowHeight - 20), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromLatin1(set.name));
        int x = kNameWidth;
        for (const QString& state : set.states) {
            const QPixmap picture(picturePath(state));
            const QSize shown = picture.size() * scale;
            // The dark grey backing shows the full extent of each picture, including any
            // transparent parts.
            painter.fillRect(QRect(x, y, shown.width(), shown.height()), QColor(0x33, 0x33, 0x33));
            painter.drawPixmap(QRect(QPoint(x, y), shown), picture);
            // The actual-size copy sits 6 pixels to the right of the enlarged one, at the top of
            // the row.
            painter.drawPixmap(x + shown.width() + 6, y, picture);
            painter.setFont(labelFont(10));
            painter.setPen(QColor(0x8C, 0x8C, 0x8C));
            // The caption lies within the 26 pixels that the row height reserves beneath the
            // enlarged picture.
            painter.drawText(QRect(x, y + rowHeight - 24, kCellWidth - 6, 20), Qt::AlignLeft | Qt::AlignTop,
                             QStringLiteral("%1 (%2 x %3)").arg(state).arg(picture.width()).arg(picture.height()));
            x += kCellWidth;
        }
        y += rowHeight;
    }
    // The button column starts 20 pixels past the fourth cell: 150 + 760 + 20 = 930.
    const int columnX = kNameWidth + 4 * kCellWidth + 20;
    painter.setFont(labelFont(11));
    painter.setPen(kInk);
    painter.drawText(QRect(columnX - 10, 30, column.width() + 30, 20), Qt::AlignLeft, QStringLiteral("column"));
    painter.drawPixmap(columnX, 52, column);
    return sheet;
}

namespace {

// `widget` shown and grabbed with its title as a label above it.
QPixmap titled(QWidget& widget, const QString& label)
{
    widget.show();
    QApplication::processEvents();
    const QPixmap shown = widget.grab();
    // The picture is at least 440 wide: the widget or 420, whichever is wider, plus 10 on each
    // side. The 40 extra rows give 32 above the widget for the title and 8 below it.
    QPixmap picture(std::max(shown.width(), 420) + 20, shown.height() + 40);
    picture.fill(kSheet);
    QPainter painter(&picture);
    painter.setPen(kInk);
    painter.setFont(labelFont(12));
    painter.drawText(QRect(10, 4, picture.width() - 20, 26), Qt::AlignLeft | Qt::AlignVCenter, label);
    painter.drawPixmap(10, 32, shown);
    return picture;
}

}  // namespace

QPixmap dialogsScene()
{
    const QString folder = dj::get_user_directory() + QStringLiteral("/Playlist");
    QDir().mkpath(folder);
    // An empty Warmup.m3u is created so that confirming the name "Warmup" finds an existing
    // playlist and brings up the overwrite question.
    QFile(folder + QStringLiteral("/Warmup.m3u")).open(QIODevice::WriteOnly);

    ExportFormatPopup name(nullptr, QStringLiteral("Playlist"));
    auto* edit = name.findChild<QLineEdit*>(QStringLiteral("nameEdit"));
    edit->setText(QStringLiteral("Warmup"));
    const QPixmap namePicture = titled(name, QStringLiteral("ExportFormatPopup: \"") + name.windowTitle()
                                                 + QStringLiteral("\""));

    RenameDlg rename(nullptr, nullptr, QStringLiteral("Rename Playlist"), QStringLiteral("Friday crate"));
    const QPixmap renamePicture = titled(rename, QStringLiteral("RenameDlg: \"") + rename.windowTitle()
                                                     + QStringLiteral("\" (text as placed, selected)"));

    // The overwrite question, grabbed while it waits and then answered No.
    QPixmap questionPicture;
    // The zero-delay timer fires inside the event loop that the question runs while the OK click
    // below waits. It grabs the box, then clicks No so the click can return. If no modal widget is
    // active when it fires, questionPicture stays null and the sheet keeps only a 10-pixel gap for
    // it.
    QTimer::singleShot(0, [&questionPicture] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        questionPicture = titled(*box, QStringLiteral("Ok with \"Warmup\": ") + box->windowTitle());
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            // Ampersands are removed so that a button labelled "&No" still matches.
            if (button->text().remove(QLatin1Char('&')) == QStringLiteral("No"))
                button->click();
        }
    });
    name.findChild<QPushButton*>(QStringLiteral("okButton"))->click();

    const QList<QPixmap> parts = {namePicture, renamePicture, questionPicture};
    int width = 0;
    int height = 0;
    // The parts are stacked with a 10-pixel gap after each, and the sheet is as wide as the widest
    // part; heights of 150, 120 and 140 give a sheet 450 high.
    for (const QPixmap& part : parts) {
        width = std::max(width, part.width());
        height += part.height() + 10;
    }
    QPixmap sheet(width, height);
    sheet.fill(kSheet);
    QPainter painter(&sheet);
    int y = 0;
    for (const QPixmap& part : parts) {
        painter.drawPixmap(0, y, part);
        y += part.height() + 10;
    }
    return sheet;
}

QPixmap playlistViewScene()
{
    using namespace dj::dbase;
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    // For each listed column, the setting "SHOWTMPCOL" followed by the column's number is set to
    // "1" in the "BROWSER" group. This is done before the view below is constructed.
    for (int column : {int(COLUMN_title), int(COLUMN_artist), int(COLUMN_bpm), int(COLUMN_length),
                       int(COLUMN_genre), int(COLUMN_absolute_path)})
        library->SetSettingsKeyValues(QStringLiteral("SHOWTMPCOL%1").arg(column), QStringLiteral("1"),
                                      QStringLiteral("BROWSER"));
    dj::view::PlaylistView view(nullptr);
    view.setStyleSheet(QStringLiteral(
        "QTableView { background: #000000; alternate-background-color: #1a1a1a; color: #E6E6E6; border: none;"
        " selection-background-color: #499EB5; selection-color: white; }"
        "QHeaderView::section { border-image:url(:/sampler/header_bgnd.png); color: #E6E6E6; padding-left: 4px; }"));
    view.resize(1200, 420);
    const QList<std::pair<int, int>> widths = {{COLUMN_title, 260}, {COLUMN_artist, 200}, {COLUMN_bpm, 70},
                                               {COLUMN_length, 80}, {COLUMN_genre, 130}};
    for (const auto& [column, width] : widths)
        view.setColumnWidth(column, width);

    // A drop from a file manager: sixteen library tracks and a few files it
    // does not take (unknown, not audio, on the web).
    QStringList paths = library->m_allTracksSnapshot().keys();
    // The paths are sorted so the same first sixteen tracks are taken on every run.
    std::sort(paths.begin(), paths.end());
    QList<QUrl> urls;
    for (const QString& path : paths.mid(0, 16))
        urls.append(QUrl::fromLocalFile(path));
    urls.append(QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/unknown.mp3")));
    urls.append(QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/notes.txt")));
    urls.append(QUrl(QStringLiteral("http://example.com/stream.mp3")));
    QMimeData data;
    data.setUrls(urls);
    view.show();
    QApplication::processEvents();
    const QPoint at(200, 100);
    // An enter event is sent before the drop at the same point, as in a real drag, and both offer
    // copy or move.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &drop);
    // Row 2 plays; row 5 is selected.
    {
        const QRect cell = view.visualRect(view.model()->index(2, COLUMN_title));
        // The double-click is built with the cell's centre in both viewport and global
        // coordinates.
        QMouseEvent press(QEvent::MouseButtonDblClick, cell.center(), view.viewport()->mapToGlobal(cell.center()),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &press);
    }
    // The selection is made after the double-click, so row 5 ends up as the selected row.
    view.selectRow(5);
    QApplication::processEvents();
    return view.grab();
}

}  // namespace orvane::gallery
