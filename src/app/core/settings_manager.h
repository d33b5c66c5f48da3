#pragma once
// The settings store: the settings file "config.xml" of the user folder, held
// in memory as an XML document and written back atomically by save() and at
// release(). Values are text, grouped by category (one element per category,
// one element per key); a map value is a key element carrying its entries as
// attributes (attribute form) or as child items (list form). The store also
// owns the registered settings pages and the settings window.
//
// Every operation takes the store's lock, so the GUI and engine threads may
// both use it. Components convert the text they read themselves and write
// their defaults back; the store never invents values.
#include "app/vocabulary/vocabulary.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtXml/QDomDocument>

#include <array>
#include <functional>
#include <mutex>

class QWidget;

namespace dj {

class settings_panel;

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
    // default shows a modal box in the GUI thread; tests inject their own.
    // An empty runner restores the default.
    using MessageRunner = std::function<void(const QString& text)>;
    static void set_message_runner(MessageRunner runner);

    // user folder + "/config.xml".
    static QString settings_file_path();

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

    // Writes the file atomically. A failure writes a debug line, shows a
    // message and returns false. In read-only mode nothing is written.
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
    static void keepAside(const QString& path);
    static void showMessage(const QString& text);
    QDomNode text_node(const QString& value);
    QDomElement category_element(SettingsCategory_enum category, bool create);
    QDomElement new_key_element(SettingsCategory_enum category, const QString& key);
    QMap<QString, QString> read_map(SettingsCategory_enum category, const QString& key, bool list_form,
                                    const QString& item_tag, const QString& attribute_name);
    void write_map(SettingsCategory_enum category, const QString& key, const QMap<QString, QString>& map,
                   bool list_form, const QString& item_tag, const QString& attribute_name);
    void delete_pages();

    mutable std::mutex m_mutex;  // the document, the root, the pages
    std::mutex m_saveMutex;      // one write of the file at a time
    QDomDocument m_document;
    QDomElement m_root;
    std::array<QPointer<settings_panel>, SettingsCategorySlotCount> m_pages{};
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_mainWindow;

    // The settings window, created on first use (GUI thread).
    QWidget* window_frame();
};

} // namespace dj
