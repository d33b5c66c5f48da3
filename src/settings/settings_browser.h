#pragma once
// The browser settings page (category browser): which sections the browser
// tree shows, the genre colours, the track table's highlight colour and its
// intensity, the pre-listen time, the cover source, tag writing and the
// library database file. The constructor reads, stores and publishes every
// option (the hub's browser record is filled before the library loads its
// tracks); later the page stores only on Ok (a close that follows an apply)
// and then announces settings_changed(browser). Opening also points the
// library at the stored database file.
//
// Default shows the built-in values with the library's genres coloured by
// the library's own rule; the stored genre list and the library's genre map
// change only when Ok stores them, so Cancel keeps the user's colours.
//
// The highlight colour and intensity are previewed at once in a three-row
// table (settings_browser_preview.cpp). The database buttons (hidden by the
// form) are in settings_browser_database.cpp: Import changes only the current
// path (taken over on Ok); Export, Check and Clean act at once.
#include "app/core/settings_panel.h"
#include "settings/types/cfg_browser.h"

#include <QtCore/QMap>
#include <QtCore/QString>

#include <memory>

class QButtonGroup;

namespace Ui {
class settings_browser;
}

namespace dj {

class GenreWidget;
class sampleTableViewItemDelegate;

class settings_browser : public settings_panel {
    Q_OBJECT
public:
    explicit settings_browser(QWidget* parent = nullptr);
    ~settings_browser() override;

    void setDefaultSettings();
    cfg_browser current_settings() const { return m_current; }
    cfg_browser default_values() const { return m_default; }
    GenreWidget* genreTable() const;

    // The genre of an attribute name of the older stored form ("genre-color":
    // "-" stands before each percent escape whose piece starts with a digit,
    // a leading ":" for "-"); empty for a name holding "--", which is dropped.
    static QString decodeOlderGenreName(QString name);

    // Copies the file `source` to the new file `target`: true without copying
    // when the two texts are equal; false when the target exists (it is never
    // overwritten), the source is missing or the copy fails. The library's
    // open main database is copied by the library, as one consistent snapshot.
    static bool copyFile(QString source, QString target);

    // The preview table of the highlight colour: built once, restyled after a
    // colour change (and when the page opens or shows its defaults).
    void setupSampleTable();
    void refreshSampleTable();

public slots:
    void open_settings() override;
    void close_settings() override;
    bool apply_settings() override;
    void cancel_settings() override;
    void default_settings() override;

    void ImportDatabase();
    void ExportDatabase();
    void CheckDatabase();
    void CleanDatabase();
    void RemoveGenreColor();
    void AddGenreColor();
    void ColorPickButtonClicked();
    void ColorIntensityChanged(int value);

private:
    void applyStyles();
    void createButtonGroups();
    void readDatabasePath();
    bool readFlag(const QString& key, bool fallback);
    void readGenres();
    void readLook();
    void showFlags();
    void showLook();
    void showSwatch();
    void showExportFailure(const QString& target, bool existed);
    void showFileInfo();
    void fillGenreTable();
    void selectPrelistenTime();
    void storeControls();
    void publish();

    Ui::settings_browser* form;
    cfg_browser m_current;
    cfg_browser m_default;
    bool m_ready = false;
    bool m_applied = false;
    // Default was pressed: the next store also recolours the library's genres.
    bool m_defaultsShown = false;
    std::unique_ptr<sampleTableViewItemDelegate> m_previewDelegate;
};

}  // namespace dj
