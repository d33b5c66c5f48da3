// The browser page: construction, opening (reading the stored options),
// storing after Ok and the defaults. The genre table's buttons are in
// settings_browser_genres.cpp.
#include "settings/settings_browser.h"

#include "app/base/app_settings.h"
#include "app/base/folders.h"
#include "app/base/settings_manager.h"
#include "app/base/universal_separators.h"
#include "library/db/playlist_database.h"
#include "settings/genre_widget.h"
#include "settings/radio_pair.h"
#include "settings/sample_table_view_item_delegate.h"

#include "ui_settings_browser.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtGui/QLinearGradient>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHeaderView>

#include <utility>

namespace dj {

namespace {

// Keys under SETTINGS_browser in the settings manager. kOlderGenresKey is the older attribute
// form: readGenres prefers it when it holds anything, and close_settings deletes it once the list
// form is written.
const QString kDatabasePathKey = QStringLiteral("database-path");
const QString kGenresKey = QStringLiteral("genres");
const QString kOlderGenresKey = QStringLiteral("genre-color");
// A stored genre list is a set of items with this tag, each carrying its colour in this attribute.
// The same pair is passed to get_advanced_property and set_advanced_property, so reading and
// writing agree.
const QString kGenreItemTag = QStringLiteral("style");
const QString kGenreColorAttribute = QStringLiteral("color");
const QString kHighlightKey = QStringLiteral("highlight-color");
const QString kIntensityKey = QStringLiteral("color-intensity");
const QString kPrelistenKey = QStringLiteral("pre-listen-time");
const QString kCoverKey = QStringLiteral("track-cover");
const QString kWriteTagsKey = QStringLiteral("write-tags");
// The combo index that default_settings selects. It is a position in prelisten_time, not a lookup
// of m_default.prelisten_time as selectPrelistenTime does.
constexpr int kDefaultPrelistenIndex = 2;
// Side in pixels of the square pixmap that showSwatch fills with the highlight colour to make the
// colour button's icon.
constexpr int kSwatchSize = 128;

// The style sheets below point at images in the application's Qt resources (the ":/" prefix), so
// they load with no file on disk.
const QString kBrowserButtonStyle = QStringLiteral(
    "QPushButton {border-image:url(:/sampler/btn_cancel_nornal_settings.png) 7 7 7 7 ; border: 7 px "
    "transparent;}QPushButton:hover {border-image:url(:/sampler/btn_cancel_over_settings.png) 7 7 7 7 ;}"
    "QPushButton { height:65; width: 65;}");

const QString kAddGenreStyle = QStringLiteral("QPushButton {border-image:url(:/sampler/add_normal_settings.png);}"
                                         "QPushButton:hover {border-image:url(:/sampler/add_over_settings.png);}"
                                         "QPushButton:pressed {border-image:url(:/sampler/add_pressed_settings.png);}"
                                         "QPushButton { height:26; width: 26;}");

const QString kRemoveGenreStyle =
    QStringLiteral("QPushButton {border-image:url(:/sampler/remove_normal_settings.png);}"
                   "QPushButton:hover {border-image:url(:/sampler/remove_over_settings.png);}"
                   "QPushButton:pressed {border-image:url(:/sampler/remove_pressed_settings.png);}"
                   "QPushButton { height:26; width: 26;}");

const QString kGenreTableStyle = QStringLiteral(
    "QTableView {background-color:#000000; color:#ffffff; font-weight:bold;}"
    "QScrollBar:vertical {width: 14px; margin: 0px; border-image:url(:/sampler/scroll_bgnd.png);}"
    "QScrollBar::handle:vertical {min-height: 6px; border-image:url(:/sampler/scroll_thumb.png);}"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {height: 0px;}"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {background: none;}"
    "QScrollBar:horizontal {height: 14px; margin: 0px; border-image:url(:/sampler/h_scroll_bgnd.png);}"
    "QScrollBar::handle:horizontal {min-width: 6px; border-image:url(:/sampler/scroll_thumb.png);}"
    "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal {width: 0px;}"
    "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal {background: none;}");

// Every read and write this page makes goes through the settings_manager singleton under the
// SETTINGS_browser category.
settings_manager* browserStore() { return settings_manager::instance(); }

void storeBrowserText(const QString& key, const QString& value) { browserStore()->set_property(SETTINGS_browser, key, value); }

QString storedBrowserText(const QString& key) { return browserStore()->get_property(SETTINGS_browser, key); }

// Flags are written as "1" or "0"; readFlag accepts any decimal text, so the written form always
// reads back as the same flag.
QString browserFlagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// Takes the table's palette by value and returns a copy with white text and a gradient highlight
// set in all three colour groups, so selected rows look the same whether or not the window is
// active.
QPalette genreTablePalette(QPalette palette)
{
    // With StretchToDeviceMode the coordinates are fractions of the painted area: (0,1) to (1,1)
    // runs along the bottom edge from left to right, so the colour changes only horizontally
    // across a selected row.
    QLinearGradient highlight(0, 1, 1, 1);
    highlight.setCoordinateMode(QGradient::StretchToDeviceMode);
    highlight.setColorAt(0, QColor(QStringLiteral("#1f1c1e")));
    highlight.setColorAt(1, QColor(QStringLiteral("#b3b3b3")));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, Qt::white);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setBrush(group, QPalette::Highlight, QBrush(highlight));
    }
    return palette;
}

// The library's genres, coloured by the library's own rule.
QMap<QString, QColor> libraryGenresRecoloured()
{
    QSet<QString> genres;
    // The set collects each track's genre once, however many tracks share it.
    dbase::HPlaylistDatabase::getInstance()->m_allTrackGetGenres(genres);
    QMap<QString, QColor> colors;
    for (const QString& genre : std::as_const(genres)) {
        // Empty genre names are skipped, so they never reach the genre table as a nameless row.
        if (!genre.isEmpty())
            colors.insert(genre, dbase::HPlaylistDatabase::genreColorFor(genre));
    }
    return colors;
}

}  // namespace

settings_browser::settings_browser(QWidget* parent)
    : settings_panel(SETTINGS_browser, parent), form(new Ui::settings_browser)
{
    // Must run first: every later step uses the widgets that setupUi creates in form.
    form->setupUi(this);
    applyStyles();
    connect(form->btnDefault, &QPushButton::clicked, this, &settings_browser::default_settings);
    connect(form->btnRemoveGenre, &QPushButton::clicked, this, &settings_browser::RemoveGenreColor);
    connect(form->btnAddGenre, &QPushButton::clicked, this, &settings_browser::AddGenreColor);
    connect(form->btnDbImport, &QPushButton::clicked, this, &settings_browser::ImportDatabase);
    connect(form->btnDbExport, &QPushButton::clicked, this, &settings_browser::ExportDatabase);
    connect(form->btnDbCheck, &QPushButton::clicked, this, &settings_browser::CheckDatabase);
    connect(form->btnDbClean, &QPushButton::clicked, this, &settings_browser::CleanDatabase);
    form->btnReset->hide();
    // The add and remove buttons are laid out by their widget rectangle, so the style's layout
    // margins do not change their 26-pixel size.
    form->btnAddGenre->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    form->btnRemoveGenre->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    // The groups make each Yes/No pair and the three cover radios exclusive. storeControls relies
    // on this, reading only the Yes buttons.
    createButtonGroups();
    // The delegate is owned here, not by the view; the destructor detaches it before this pointer
    // frees it.
    m_previewDelegate = std::make_unique<sampleTableViewItemDelegate>();
    form->sampleTableView->setItemDelegate(m_previewDelegate.get());
    // One entry per prelisten_time value, labelled in seconds (10 becomes "10s"). Combo indices
    // equal prelisten_time indices, which selectPrelistenTime and storeControls rely on.
    for (const int seconds : prelisten_time)
        form->comboPreListenTime->addItem(QString::number(seconds) + QStringLiteral("s"));
    // Index 0 stays selected if selectPrelistenTime finds no entry equal to the stored time.
    form->comboPreListenTime->setCurrentIndex(0);

    // Defaults must exist before open_settings, which copies m_default into m_current and writes
    // it back for any key that is missing or unreadable.
    setDefaultSettings();
    open_settings();
    publish();
    // The first store writes every key and publishes, announcing nothing.
    m_applied = true;
    // close_settings does its full store only because m_applied is set. m_ready is still false
    // here, so settings_changed is not emitted.
    close_settings();
    // From here on, each store that follows an apply emits settings_changed. m_applied is cleared
    // so a later close without Ok stores nothing.
    m_ready = true;
    m_applied = false;

    // The slider's valueChanged is connected only inside setupSampleTable. During the first open,
    // showLook therefore depends on its direct ColorIntensityChanged call.
    showSwatch();
    setupSampleTable();
    form->frame->setFrameShape(QFrame::NoFrame);
}

settings_browser::~settings_browser()
{
    // Members are destroyed before QWidget deletes its child widgets, so the view would otherwise
    // briefly hold the already freed delegate.
    form->sampleTableView->setItemDelegate(nullptr);
    // form holds only pointers to widgets parented to this page; the page deletes those widgets as
    // its children.
    delete form;
}

GenreWidget* settings_browser::genreTable() const { return form->tableViewGenreColor; }

void settings_browser::applyStyles()
{
    for (QPushButton* button :
         {form->btnDefault, form->btnDbImport, form->btnDbExport, form->btnDbCheck, form->btnDbClean})
        button->setStyleSheet(kBrowserButtonStyle);
    form->btnAddGenre->setStyleSheet(kAddGenreStyle);
    form->btnRemoveGenre->setStyleSheet(kRemoveGenreStyle);
    GenreWidget* table = form->tableViewGenreColor;
    table->setStyleSheet(kGenreTableStyle);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    // Both headers are hidden, so stretching the last column makes the rows fill the table's
    // width.
    table->horizontalHeader()->setStretchLastSection(true);
    table->setShowGrid(false);
    table->setPalette(genreTablePalette(table->palette()));
}

void settings_browser::createButtonGroups()
{
    const QList<QList<QAbstractButton*>> groups = {
        {form->radioShowExplorerYes, form->radioShowExplorerNo},
        {form->radioShowSoundLbYes, form->radioShowSoundLbNo},
        {form->radioShowPlaylistYes, form->radioShowPlaylistNo},
        {form->radioShowRecordYes, form->radioShowRecordNo},
        {form->radioShowItunesYes, form->radioShowItunesNo},
        {form->radioShowHistoryYes, form->radioShowHistoryNo},
        {form->radioWriteTagsYes, form->radioWriteTagsNo},
        {form->radioCoverSrchLocal, form->radioCoverDownload, form->radioCoverNothing},
    };
    for (const QList<QAbstractButton*>& buttons : groups) {
        // Each group is parented to the page, so Qt deletes it with the page; no pointer to it is
        // kept.
        auto* group = new QButtonGroup(this);
        group->setExclusive(true);
        for (QAbstractButton* button : buttons)
            group->addButton(button);
    }
}

void settings_browser::setDefaultSettings()
{
    // Rebuilt on every call, including from default_settings, so the record always starts from the
    // built-in values.
    m_default.show_explorer = true;
    m_default.show_sound_lib = true;
    m_default.show_playlists = true;
    m_default.show_recordings = true;
    m_default.show_itunes = true;
    m_default.show_history = true;
    // Cover source 2 is the index of radioCoverNothing in showFileInfo's array.
    m_default.track_cover = 2;
    m_default.write_tags = true;
    // Cleared first so a repeated call leaves exactly the four built-in genres.
    m_default.genres.clear();
    m_default.genres.insert(QStringLiteral("Jazz"), QStringLiteral("black"));
    m_default.genres.insert(QStringLiteral("Rap"), QStringLiteral("yellow"));
    m_default.genres.insert(QStringLiteral("Rock"), QStringLiteral("blue"));
    m_default.genres.insert(QStringLiteral("Techno"), QStringLiteral("green"));
    // The default database lives in the user directory and is also the fallback readDatabasePath
    // stores when the saved path is not an existing file.
    m_default.database_path = get_user_directory() + QDir::separator() + QStringLiteral("ORVANE.db");
    m_default.highlight_color = QStringLiteral("#1F1F1F");
    // Shown on the slider as 15 (0.15 × 100).
    m_default.color_intensity = 0.15f;
    m_default.prelisten_time = 10;
}

// ---------------------------------------------------------------- opening

void settings_browser::open_settings()
{
    // A fresh open drops a Default that was never stored, so a later store does not recolour the
    // library's genres.
    m_defaultsShown = false;
    // The model is emptied before fillGenreTable refills it, so rows from an earlier open do not
    // stay behind.
    form->tableViewGenreColor->genreModel()->clear();
    // Starting from the defaults means each read below overrides only the fields whose stored text
    // parses.
    m_current = m_default;
    readDatabasePath();
    m_current.show_explorer = readFlag(QStringLiteral("show-explorer"), m_current.show_explorer);
    m_current.show_sound_lib = readFlag(QStringLiteral("show-sound-lib"), m_current.show_sound_lib);
    m_current.show_playlists = readFlag(QStringLiteral("show-playlists"), m_current.show_playlists);
    m_current.show_recordings = readFlag(QStringLiteral("show-recordings"), m_current.show_recordings);
    m_current.show_itunes = readFlag(QStringLiteral("show-itunes"), m_current.show_itunes);
    m_current.show_history = readFlag(QStringLiteral("show-history"), m_current.show_history);
    bool ok = false;
    // Any integer is accepted here. A value outside 0 to 2 is kept but checks no cover radio in
    // showFileInfo.
    const int cover = storedBrowserText(kCoverKey).toInt(&ok);
    if (ok)
        m_current.track_cover = cover;
    else
        storeBrowserText(kCoverKey, QString::number(m_current.track_cover));
    m_current.write_tags = readFlag(kWriteTagsKey, m_current.write_tags);
    readGenres();
    readLook();
    selectPrelistenTime();

    dbase::HPlaylistDatabase* library = dbase::HPlaylistDatabase::getInstance();
    // The library loads the database on every open, before the genre colours are merged from its
    // genre map below.
    library->LoadDatabase(toUniversalSeparators(m_current.database_path));
    m_current.UpdateGenreColors(library->genreColors(), false, false);

    showFlags();
    showLook();
    showFileInfo();
    fillGenreTable();
    refreshSampleTable();
}

void settings_browser::readDatabasePath()
{
    const QString stored = storedBrowserText(kDatabasePathKey);
    // A stored path is kept only if it names an existing regular file. A directory, a moved file
    // or empty text falls back to the default path, which is then stored.
    if (!stored.isEmpty() && QFileInfo(stored).isFile()) {
        m_current.database_path = stored;
        return;
    }
    m_current.database_path = m_default.database_path;
    storeBrowserText(kDatabasePathKey, m_current.database_path);
}

// A decimal number, non-zero for true; anything else gives `fallback`,
// written back.
bool settings_browser::readFlag(const QString& key, bool fallback)
{
    bool ok = false;
    // Only decimal integers parse: "1" and "7" give true, "0" gives false, and "yes" or empty text
    // fails and writes the fallback.
    const int value = storedBrowserText(key).toInt(&ok);
    if (ok)
        return value != 0;
    storeBrowserText(key, browserFlagText(fallback));
    return fallback;
}

QString settings_browser::decodeOlderGenreName(QString name)
{
    // Names holding "--" decode to empty text, and readGenres drops them.
    if (name.contains(QLatin1String("--")))
        return QString();
    if (name.startsWith(QLatin1Char(':')))
        name[0] = QLatin1Char('-');
    // The search start moves forward so that equal pieces match successive positions. For example,
    // "R-26B" splits into "R" and "26B"; "26B" is found at 2, position 1 becomes '%', and "R%26B"
    // decodes to "R&B".
    qsizetype from = 0;
    const QStringList pieces = name.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        // at(0) is safe because SkipEmptyParts leaves no empty piece. Pieces not starting with a
        // digit keep their '-'.
        if (!(piece.at(0) >= QLatin1Char('0') && piece.at(0) <= QLatin1Char('9')))
            continue;
        const qsizetype found = name.indexOf(piece, from);
        if (found < 0)
            continue;
        from = found;
        if (found > 0)
            name[found - 1] = QLatin1Char('%');
    }
    return QString::fromUtf8(QByteArray::fromPercentEncoding(name.toUtf8()));
}

// The older attribute form wins when it holds anything; it adds to the four
// defaults. Otherwise a non-empty list replaces them.
void settings_browser::readGenres()
{
    const QMap<QString, QString> older = browserStore()->get_advanced_property(SETTINGS_browser, kOlderGenresKey);
    if (!older.isEmpty()) {
        // Entries are inserted into m_current.genres, which already holds the four defaults, so a
        // stored genre with a default's name takes the stored colour.
        for (auto it = older.cbegin(); it != older.cend(); ++it) {
            const QString genre = decodeOlderGenreName(it.key());
            if (!genre.isEmpty())
                m_current.genres.insert(genre, it.value());
        }
        return;
    }
    const QMap<QString, QString> listed =
        browserStore()->get_advanced_property(SETTINGS_browser, kGenresKey, true, kGenreItemTag, kGenreColorAttribute);
    // An empty list leaves the four defaults from m_default in place.
    if (!listed.isEmpty())
        m_current.genres = listed;
}

void settings_browser::readLook()
{
    const QString highlight = storedBrowserText(kHighlightKey);
    // Any name QColor accepts, such as "#1F1F1F" or "blue", is kept; otherwise the default is
    // written back.
    if (QColor::isValidColorName(highlight))
        m_current.highlight_color = highlight;
    else
        storeBrowserText(kHighlightKey, m_current.highlight_color);

    bool ok = false;
    const float intensity = storedBrowserText(kIntensityKey).toFloat(&ok);
    if (ok)
        m_current.color_intensity = intensity;
    else
        storeBrowserText(kIntensityKey, QString::number(m_current.color_intensity, 'g', 6));

    // toUInt sets ok afresh. Negative or fractional text fails, and the default is stored.
    const unsigned int seconds = storedBrowserText(kPrelistenKey).toUInt(&ok);
    if (ok)
        m_current.prelisten_time = seconds;
    else
        storeBrowserText(kPrelistenKey, QString::number(m_current.prelisten_time));
}

// The first entry equal to the pre-listen time; none keeps the box's index.
void settings_browser::selectPrelistenTime()
{
    for (int i = 0; i < int(prelisten_time.size()); ++i) {
        // Negative entries are skipped so the unsigned cast can never wrap into a false match.
        if (prelisten_time[i] >= 0 && unsigned(prelisten_time[i]) == m_current.prelisten_time) {
            form->comboPreListenTime->setCurrentIndex(i);
            return;
        }
    }
}

void settings_browser::showFlags()
{
    checkRadioPair(form->radioShowExplorerYes, form->radioShowExplorerNo, m_current.show_explorer);
    checkRadioPair(form->radioShowSoundLbYes, form->radioShowSoundLbNo, m_current.show_sound_lib);
    checkRadioPair(form->radioShowPlaylistYes, form->radioShowPlaylistNo, m_current.show_playlists);
    checkRadioPair(form->radioShowRecordYes, form->radioShowRecordNo, m_current.show_recordings);
    checkRadioPair(form->radioShowItunesYes, form->radioShowItunesNo, m_current.show_itunes);
    checkRadioPair(form->radioShowHistoryYes, form->radioShowHistoryNo, m_current.show_history);
}

// The slider shows the intensity in hundredths, rounded: truncating would
// turn 0.53 (52.99999 in single precision) into 52.
void settings_browser::showLook()
{
    m_previewDelegate->setColor(m_current.highlight_color);
    const int percent = qRound(m_current.color_intensity * 100.0f);
    form->horizontalIntensitySlider->setValue(percent);
    // Called directly because setValue emits nothing when the value is unchanged. It also sets
    // m_current.color_intensity to percent/100, so a stored 0.153 becomes 0.15 before the delegate
    // receives it below.
    ColorIntensityChanged(percent);
    m_previewDelegate->setIntensity(m_current.color_intensity);
    showSwatch();
}

void settings_browser::showSwatch()
{
    QPixmap swatch(kSwatchSize, kSwatchSize);
    // The colour name is one readLook accepted as valid, or the default.
    swatch.fill(QColor::fromString(m_current.highlight_color));
    form->btnColorPick->setIcon(QIcon(swatch));
}

// A cover source other than 0, 1 and 2 checks no cover radio.
void settings_browser::showFileInfo()
{
    // The array order follows the stored values that storeControls writes: 0 local search, 1
    // download, 2 nothing.
    QAbstractButton* covers[] = {form->radioCoverSrchLocal, form->radioCoverDownload, form->radioCoverNothing};
    if (m_current.track_cover >= 0 && m_current.track_cover <= 2)
        covers[m_current.track_cover]->setChecked(true);
    checkRadioPair(form->radioWriteTagsYes, form->radioWriteTagsNo, m_current.write_tags);
}

void settings_browser::fillGenreTable()
{
    form->tableViewGenreColor->UpdateGenreColorPairs(m_current.genres);
    // Row heights are reapplied after every change to the table's contents, as the add and remove
    // buttons also do.
    form->tableViewGenreColor->applyRowHeights();
}

// ---------------------------------------------------------------- storing

void settings_browser::close_settings()
{
    // Without a preceding apply_settings nothing is stored, so Cancel or a plain close leaves
    // every stored option and the hub's record as they were.
    if (!m_applied)
        return;
    // Runs first because it updates m_current.prelisten_time and track_cover from the controls
    // before publish copies m_current.
    storeControls();
    // Takes the table's colours into m_current, including genres added since the last removal.
    m_current.UpdateGenreColors(form->tableViewGenreColor->genreColors(), true, true);
    m_current.show_explorer = form->radioShowExplorerYes->isChecked();
    m_current.show_sound_lib = form->radioShowSoundLbYes->isChecked();
    m_current.show_playlists = form->radioShowPlaylistYes->isChecked();
    m_current.show_recordings = form->radioShowRecordYes->isChecked();
    m_current.show_itunes = form->radioShowItunesYes->isChecked();
    m_current.show_history = form->radioShowHistoryYes->isChecked();
    m_current.write_tags = form->radioWriteTagsYes->isChecked();
    // Default's recolouring of the library's genres takes effect with the
    // store, before the views read the published record.
    if (m_defaultsShown)
        dbase::HPlaylistDatabase::getInstance()->recolorGenresFromTracks();
    m_defaultsShown = false;
    // Publishes only after every field of m_current has been taken from the controls, so listeners
    // of settings_changed read the complete record.
    publish();
    if (m_ready)
        emit global_settings.settings_changed(SETTINGS_browser);
    // The older form is deleted before the list form is written, because readGenres would
    // otherwise keep preferring it and ignore the saved list.
    browserStore()->delete_advanced_property(SETTINGS_browser, kOlderGenresKey);
    browserStore()->set_advanced_property(SETTINGS_browser, kGenresKey, m_current.genres, true, kGenreItemTag,
                                   kGenreColorAttribute);
    m_applied = false;
}

void settings_browser::storeControls()
{
    // This may be a path chosen through Import. The library switches to it at the next
    // open_settings.
    storeBrowserText(kDatabasePathKey, m_current.database_path);
    // The key texts must match those read in open_settings; "write-tags" is the text of
    // kWriteTagsKey.
    const std::pair<const char*, QAbstractButton*> flags[] = {
        {"show-explorer", form->radioShowExplorerYes}, {"show-sound-lib", form->radioShowSoundLbYes},
        {"show-playlists", form->radioShowPlaylistYes}, {"show-recordings", form->radioShowRecordYes},
        {"show-itunes", form->radioShowItunesYes},     {"show-history", form->radioShowHistoryYes},
        {"write-tags", form->radioWriteTagsYes},
    };
    for (const auto& [key, yes] : flags)
        storeBrowserText(QLatin1String(key), browserFlagText(yes->isChecked()));
    storeBrowserText(kHighlightKey, m_current.highlight_color);
    storeBrowserText(kIntensityKey, QString::number(m_current.color_intensity, 'g', 6));
    const int index = form->comboPreListenTime->currentIndex();
    // An index of -1 (empty box) or out of range leaves the previous time, which is still stored
    // below.
    if (index >= 0 && index < int(prelisten_time.size()))
        m_current.prelisten_time = unsigned(prelisten_time[index]);
    storeBrowserText(kPrelistenKey, QString::number(m_current.prelisten_time));

    int cover = -1;
    if (form->radioCoverDownload->isChecked())
        cover = 1;
    else if (form->radioCoverSrchLocal->isChecked())
        cover = 0;
    else if (form->radioCoverNothing->isChecked())
        cover = 2;
    // With no cover radio checked, for example after a stored value outside 0 to 2, neither the
    // field nor the stored value changes.
    if (cover >= 0) {
        m_current.track_cover = cover;
        storeBrowserText(kCoverKey, QString::number(cover));
    }
}

// Every field but the global search flag, which the library browser owns.
void settings_browser::publish()
{
    global_settings.browser.update([this](cfg_browser& published) {
        // The lambda edits the hub's record in place, so global_search is saved before the whole
        // record is overwritten.
        const bool globalSearch = published.global_search;
        published = m_current;
        published.global_search = globalSearch;
    });
}

bool settings_browser::apply_settings()
{
    // Only marks the store; the next close_settings does the writing.
    m_applied = true;
    return true;
}

void settings_browser::cancel_settings()
{
    m_applied = false;
    // Also cancels the pending recolouring of the library's genres from Default.
    m_defaultsShown = false;
}

// ---------------------------------------------------------------- defaults

// The built-in values and the library's genres in their library colours,
// shown without storing anything: Ok stores them, Cancel drops them.
void settings_browser::default_settings()
{
    setDefaultSettings();
    form->tableViewGenreColor->genreModel()->clear();
    m_current = m_default;
    showFlags();
    showLook();
    // The library's genres, recoloured, are merged over the four defaults instead of the table's
    // current colours.
    m_current.UpdateGenreColors(libraryGenresRecoloured(), false, false);
    m_defaultsShown = true;
    showFileInfo();
    fillGenreTable();
    refreshSampleTable();
    // The combo box is set by position rather than from m_default.prelisten_time.
    form->comboPreListenTime->setCurrentIndex(kDefaultPrelistenIndex);
}

}  // namespace dj

#include "moc_settings_browser.cpp"
