// The browser's focus looks and its reactions to settings changes.
//
// The half that has the keyboard focus (tree or table) is painted in the
// user's highlight colour, the other in the plain background, and the
// engine hears which half it is (browser_folder/files) so controllers can
// light their folder/files indicator. Only the application's browser
// (channel 0) does any of this.
#include "ui/browser/browser_view.h"

#include "app/base/app_settings.h"
#include "library/db/playlist_database.h"
#include "library/models/browser_model.h"
#include "library/models/widgets/track_item_delegate.h"
#include "ui/browser/browser_focus_looks.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/track_list_view.h"

#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>

#include <algorithm>

namespace dj::view {

namespace {

// The highlight colour highlightBrightened by `intensity` (each channel c becomes
// c + c * intensity, at most 255).
QColor highlightBrightened(const QString& highlight, float intensity)
{
    const QColor base = QColor::fromString(highlight);
    // Each channel is scaled and then clamped. For example, with intensity 0.5 a channel of 100
    // becomes 150, and a channel of 200 becomes 300, clamped to 255.
    auto channel = [intensity](int c) { return std::clamp(int(c + c * intensity), 0, 255); };
    return QColor(channel(base.red()), channel(base.green()), channel(base.blue()));
}

// The library that holds the database and the genre colours.
dj::dbase::HPlaylistDatabase* settingsLibrary() { return dj::dbase::HPlaylistDatabase::getInstance(); }

}  // namespace

QString browser_view::plainBackground() const
{
    // The same two colours are used for the check panel's background.
    return m_modelBuilt ? QStringLiteral("#1F1F1D") : QStringLiteral("#000000");
}

void browser_view::sendFolderOrFiles(double value)
{
    dj::control_value sent;
    sent.value = value;
    // This is the same learn-mode rule as sendLearnable, but the channel is always 0.
    if (dj::global_settings.learn_mode)
        dj::global_settings.notify_learn_control(dj::ACTION_browser_folder_files, 0, sent);
    else
        emit do_action(dj::ACTION_browser_folder_files, 0, sent);
}

void browser_view::FocusChanged(bool treeFocused)
{
    // Only channel 0 paints focus looks. The flag is stored so a settings change can repaint the
    // half that has focus.
    if (m_channel != 0)
        return;
    m_treeFocus = treeFocused;
    const QString plain = plainBackground();
    const dj::cfg_browser settings = dj::global_settings.browser.get();
    const QString highlight = settings.highlight_color;

    // Two values are sent per change: 1 then 1 when the tree has focus, 0 then 2 when the table
    // has focus.
    sendFolderOrFiles(treeFocused ? 1.0 : 0.0);
    sendFolderOrFiles(treeFocused ? 1.0 : 2.0);

    const QString& treeColour = treeFocused ? highlight : plain;
    const QString& tableColour = treeFocused ? plain : highlight;
    m_table->setStyleSheet(QStringLiteral("QTableView {background:") + tableColour + QStringLiteral(";}"));
    // Without a built model the alternate rows come from the delegate's gradient, which is on only
    // while the table has focus. With a model they come from AlternateBase: dark grey while the
    // tree has focus, the brightened highlight otherwise.
    if (!m_modelBuilt) {
        if (dj::dbase::TrackItemDelegate* delegate = m_table->GetTrackItemDelagate())
            delegate->setAlternateGradient(!treeFocused);
    } else {
        QPalette palette = m_table->palette();
        palette.setColor(QPalette::AlternateBase, treeFocused
                                                      ? QColor(0x28, 0x28, 0x28)
                                                      : highlightBrightened(highlight, settings.color_intensity));
        m_table->setPalette(palette);
    }
    m_tree->setStyleSheet(focusTreeLook(treeColour));
    m_tree->horizontalScrollBar()->setStyleSheet(
        focusTreeScrollBarLook(treeFocused ? highlight : QStringLiteral(" transparent")));
    m_treeSlider->setStyleSheet(focusSliderLook(treeColour, m_sliderWidth, m_sliderHandleHeight));
    m_tableSlider->setStyleSheet(focusSliderLook(tableColour, m_sliderWidth, m_sliderHandleHeight));
    QPalette treePalette = m_tree->palette();
    treePalette.setColor(QPalette::Window, QColor::fromString(treeColour));
    m_tree->setPalette(treePalette);
    // The viewport is repainted so the rows pick up the new gradient or palette.
    m_table->viewport()->update();
}

void browser_view::received_settings_changed(dj::SettingsCategory_enum category)
{
    // General settings only refresh the table's rows.
    if (category == dj::SETTINGS_general) {
        m_table->UpdateData();
        return;
    }
    if (category != dj::SETTINGS_browser)
        return;
    const dj::cfg_browser settings = dj::global_settings.browser.get();
    // Only channel 0 switches the database and updates the tree. Every channel takes tags, genre
    // colours and the gradient. FocusChanged then repaints, which does nothing on other channels.
    if (m_channel == 0) {
        if (!settings.database_path.isEmpty())
            switchDatabase(settings.database_path);
        m_tree->UpdateSettings();
    }
    m_writeTags = settings.write_tags;
    takeGenreColours(settings.genres);
    if (dj::dbase::TrackItemDelegate* delegate = m_table->GetTrackItemDelagate())
        delegate->setupAlternateGradient(settings.highlight_color, settings.color_intensity);
    FocusChanged(m_treeFocus);
    m_table->UpdateData();
}

void browser_view::switchDatabase(QString path)
{
    dj::dbase::HPlaylistDatabase* db = settingsLibrary();
    // Backslashes become forward slashes in the by-value copy. If loading fails, nothing else
    // changes.
    if (!db->LoadDatabase(path.replace(QLatin1Char('\\'), QLatin1Char('/'))))
        return;
    db->LoadTracksFromDb(nullptr, nullptr);
    m_tree->ClearFavoriteFolders();
    const QStringList favourites = db->GetFavoriteFolderList();
    if (dj::dbase::BrowserModel* model = m_tree->browserModel())
        for (qsizetype i = 0; i + 2 < favourites.size(); i += 3)
            model->AppendFavoriteFolder(favourites[i + 1]);
    m_tree->ClearPlaylistFiles();
    const QStringList playlists = db->GetPlayLists();
    // Playlists are also flat triples; the third entry of each is added.
    for (qsizetype i = 0; i + 2 < playlists.size(); i += 3)
        m_tree->AddImportedPlaylistFile(playlists[i + 2]);
}

void browser_view::takeGenreColours(const QMap<QString, QString>& genres)
{
    dj::dbase::HPlaylistDatabase* db = settingsLibrary();
    // With five or more genres the library's colours are replaced outright; with fewer they are
    // merged into the existing map.
    QMap<QString, QColor> colours = genres.size() >= 5 ? QMap<QString, QColor>() : db->genreColors();
    for (auto it = genres.cbegin(); it != genres.cend(); ++it) {
        const QColor named = QColor::fromString(it.value());
        // The colour is rebuilt from red, green and blue, so any alpha in the setting is dropped.
        colours.insert(it.key(), QColor(named.red(), named.green(), named.blue()));
    }
    db->setGenreColors(colours);
}

}  // namespace dj::view
