#pragma once
// The mapping files page (settings category mapping): the mapping files that
// fit one connected controller, the one it uses marked, their names and
// descriptions editable in place; the settings window's apply makes the
// selected file the controller's mapping. The page also starts and ends the
// on-screen mapping mode of a file.
//
// The page keeps the header cache of the mapping files (settings_mapping.cpp,
// which the mapping file fuzzer compiles on its own): the headers, kept per
// path while the file's modification time stays the same. The GUI thread and
// the finder thread read headers at the same time; one mutex guards both
// tables. Everything else runs on the GUI thread.
#include "app/core/settings_panel.h"
#include "controllers/types/console_id.h"
#include "controllers/types/console_mapping.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVector>

#include <mutex>
#include <optional>

class QShowEvent;
class Ui_settings_mapping;

namespace dj {

class MappingData;
class MidiFinderThread;
class device_table_item_delegate;
class mapping_table_item_delegate;
class midi_controller_edit;

class settings_mapping : public settings_panel {
    Q_OBJECT
public:
    explicit settings_mapping(QWidget* parent = nullptr);
    ~settings_mapping() override;
    settings_mapping(const settings_mapping&) = delete;
    settings_mapping& operator=(const settings_mapping&) = delete;

    void open_settings() override;
    void close_settings() override;
    bool apply_settings() override;
    void cancel_settings() override;

    // Stores each controller's mapping file as "midi-device-map-pairs".
    void save_settings();
    // Refills the mapping table from the rows.
    void update_mapping_table();
    // Rewrites the header attributes of the file at `header`'s path; false,
    // with the file as it was, when it cannot be read, parsed or written.
    bool save_midi_map_info(const ConsoleMapping& header);
    // Reads the current row's file for mapping mode; false, with no mapping
    // data, when there is no current row or the file does not read.
    bool load_midi_config_data();
    // Writes the mapping edited in mapping mode back to its file; false when
    // it was not written.
    bool save_midi_config_data();

    // The factory ("midi" beside the program) and user mapping folders the
    // page lists; empty texts restore the program's own.
    static void set_mapping_folders(const QString& factory, const QString& user);
    static QString factory_folder();
    static QString user_folder();

    const console_id& shown_controller() const { return _console_id; }
    device_table_item_delegate& device_rows() { return *_device_delegate; }
    mapping_table_item_delegate& mapping_rows() { return *_mapping_delegate; }
    const QVector<int>& row_states() const { return _row_states; }
    const QString& pending_selection() const { return _select_path; }
    MappingData* mapping_data() const { return _mapping_data; }

    // The header of the mapping file at `path`: the path, the identity ("name"
    // split at "|", "vid" and "pid" in hexadecimal when either is not 0,
    // "sysex" without blanks in upper case, "hid" in hexadecimal equal to 1),
    // "map-name", "description" and "version". A file that does not open gives
    // an empty path; one that is refused or does not parse gives its path and
    // an empty identity. Served from the cache while the file's modification
    // time is the one cached; a path is cached once, at its first read of an
    // existing file, and never replaced (a changed file is then read each time).
    static ConsoleMapping get_mapping_from_path(QString path);

    // The cache, keyed by the path as the caller gives it; under _cache_mutex.
    static QHash<QString, ConsoleMapping> _mapping_cache;
    static QHash<QString, QDateTime> _date_mod_cache;
    static std::mutex _cache_mutex;

public slots:
    void on__btnSelectOK_pressed();
    void on__btnEdit_pressed();
    void on__btnDelete_pressed();
    void on__btnImport_pressed();
    void on__btnNew_pressed();
    void on__btnDuplicate_pressed();
    void midi_list_populate_finished(QList<dj::ConsoleMapping> mapping_list);
    void selection_changed();
    void mapping_table_cell_changed(int row, int column);
    void receivedMappingEditFinished(bool complete);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setUpLook();
    void warmHeaderCache();
    void listControllers();
    // Starts the finder for _console_id, or remembers the request while it runs.
    void start_search();
    void finder_stopped();
    // Rewrites the headers of the rows edited in place; a failure is told in a box.
    void save_edited_headers();
    // The first binding editor tab whose identity equals `id`, or null.
    static midi_controller_edit* tab_of(const console_id& id);
    // Whether the two paths name one file.
    static bool same_file(const QString& a, const QString& b);
    void make_current(const QString& path);
    void tell(const QString& text);

    // The file operations (settings_mapping_files.cpp).
    bool ask_delete();
    void tell_not_corresponding();
    bool copy_mapping_file(const QString& from, const QString& to);
    // The header of a new file "<prefix> <n>.xml" in the user folder, n one
    // more than the rows' largest (or the next free one); none, with a debug
    // line, from 100 on.
    std::optional<ConsoleMapping> numbered_header(const QString& prefix, const QString& description) const;
    // Appends a row at state 0 and refills the table.
    void add_row(const ConsoleMapping& header, bool select);

    Ui_settings_mapping* form;
    console_id _console_id;
    MidiFinderThread* _finder;
    QVector<int> _row_states;
    device_table_item_delegate* _device_delegate;
    mapping_table_item_delegate* _mapping_delegate;
    MappingData* _mapping_data = nullptr;
    int _edited_row = -1;
    QString _select_path;
    bool _search_pending = false;
};

}  // namespace dj
