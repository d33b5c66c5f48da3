#pragma once
// The settings store: the settings file "config.xml" of the user folder, held
// in memory as an XML document and written back atomically by save() and at
// release(), readable and writable by its owner only (mode 0600, also for a
// file an older program wrote with another mode). Values are text, grouped by category (one element per category,
// one element per key); a map value is a key element carrying its entries as
// attributes (attribute form) or as child items (list form). The store also
// owns the registered settings pages and the settings window, through the
// widget side that the program entry installs (settings_ui.h); without it the
// store links no widget code and has no pages and no window.
//
// Every operation takes the store's lock, so the GUI and engine threads may
// both use it. Components convert the text they read themselves and write
// their defaults back; the store never invents values.
#include "app/base/settings_document.h"
#include "app/vocabulary/vocabulary.h"

#include <QtCore/QFileDevice>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <mutex>

class QWidget;

namespace dj {

class settings_panel;
class settings_ui;

class settings_manager : public QObject {
    Q_OBJECT
public:
    // The store, created and loaded on first use.
    static settings_manager* instance();
    // Writes the file, deletes the pages, the window and the store. The next
    // instance() loads the file again.
    static void release();

    // In read-only mode the store never writes, renames or keeps aside the
    // settings file and shows no box (a second instance of the program). Set
    // it before the first instance().
    static void set_read_only(bool readOnly);
    static bool is_read_only();

    // Shows a message to the user (an unreadable file, a failed write). The
    // default writes it as a warning; the program entry installs a box
    // (app_core's install_message_boxes()); tests inject their own. An empty
    // runner restores the default.
    using MessageRunner = std::function<void(const QString& text)>;
    static void set_message_runner(MessageRunner runner);

    // Makes the widget side (pages and window) on first use. Installed by the
    // program entry before the first page is registered; an empty factory
    // leaves the store without pages and window (a page registered then is
    // not taken and stays with the caller).
    using WindowFactory = std::function<std::unique_ptr<settings_ui>()>;
    static void set_window_factory(WindowFactory factory);

    // user folder + "/config.xml".
    static QString settings_file_path();
    // The mode every save gives the file: 0600.
    static constexpr QFileDevice::Permissions kSettingsFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    // The value text of `key`, or an empty text. A category outside 0..13
    // reads as empty and writes nothing.
    QString get_property(SettingsCategory_enum category, const QString& key);
    void set_property(SettingsCategory_enum category, const QString& key, const QString& value);

    QMap<QString, QString> get_advanced_property(SettingsCategory_enum category, const QString& key,
                                                 bool list_form = false, const QString& item_tag = QString(),
                                                 const QString& attribute_name = QString());
    void set_advanced_property(SettingsCategory_enum category, const QString& key,
                               const QMap<QString, QString>& map, bool list_form = false,
                               const QString& item_tag = QString(), const QString& attribute_name = QString());
    // Sets one entry of an attribute-form map (a list-form value becomes an
    // attribute-form one).
    void set_advanced_property(SettingsCategory_enum category, const QString& key, const QString& entry,
                               const QString& value);
    void delete_advanced_property(SettingsCategory_enum category, const QString& key);

    // Writes the file atomically, creating the user folder when missing. A
    // failure writes a debug line, shows a message naming the cause (the
    // folder that could not be created and why) and returns false. In
    // read-only mode nothing is written (true); when the file found at start
    // could not be read or kept aside, nothing is written either (false,
    // without a further message: the start said so).
    bool save();

    // The store owns registered pages: a different page already in the slot
    // is deleted; a category above 19 is ignored.
    void register_settings_panel(SettingsCategory_enum category, settings_panel* page);
    settings_panel* getSettingsPannel(SettingsCategory_enum category);

    void show_settings_window(bool rebuild);
    void hide_settings_window(bool close_pages);
    // Ignored when a main window is set and `previous` is not it.
    void set_main_window(QWidget* previous, QWidget* main_window);
    QWidget* main_window() const;
    // The settings window, null until it is first needed.
    QWidget* settings_window() const;

private:
    settings_manager();
    ~settings_manager() override;

    QString load();
    static QString keepAside(const QString& path);
    static void removeStaleSaveCopies(const QString& path);
    static void showMessage(const QString& text);
    // The widget side, made by the factory on first use; null without one.
    settings_ui* ui() const;

    mutable std::mutex m_mutex;  // the document
    std::mutex m_saveMutex;      // one write of the file at a time
    mutable std::mutex m_uiMutex;  // making the widget side
    settings_document m_document;
    mutable std::unique_ptr<settings_ui> m_ui;
    // The file was found but could not be read or kept aside: it is never
    // written by this store.
    bool m_keepFile = false;
};

} // namespace dj
