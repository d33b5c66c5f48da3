#pragma once
// The binding editor of one controller: a tab of the controller list page.
// Building it loads the controller's mapping file into the change hub (its
// bindings, on-start and on-exit lines, switch and header), where the
// controller threads read them; so every connected, configured controller
// gets one at every start, shown or not. As a page it lists the bindings
// ("Midi command" | "Action") and lets the user add, delete and learn them,
// import, export and reset the mapping, and keep (apply) or drop (cancel) the
// edits with the settings window.
//
// The tab owns the controller's controls, picture and on-start/on-exit
// lines; the binding list lives in the hub's controller_actions and is edited
// there (each edit publishes a new list). GUI thread only.
#include "app/vocabulary/control_value.h"
#include "app/vocabulary/vocabulary.h"
#include "controllers/types/console_action.h"
#include "controllers/types/console_control.h"
#include "controllers/types/console_id.h"
#include "controllers/types/console_mapping.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QWidget>

class QResizeEvent;

namespace Ui {
class midi_controller_edit;
}

namespace dj {

class midi_controller_edit : public QWidget {
    Q_OBJECT
public:
    // The tab of `id`, loaded from `path` (the chosen mapping file; when it
    // is empty or missing, the controller's file that the lookup finds).
    midi_controller_edit(console_id id, QString path, QWidget* parent = nullptr);
    ~midi_controller_edit() override;
    midi_controller_edit(const midi_controller_edit&) = delete;
    midi_controller_edit& operator=(const midi_controller_edit&) = delete;

    // Loads a mapping file into the tab and the hub (the binding list is
    // replaced; the header only with `with_header`). The table is not
    // refilled. False when the file could not be read.
    bool load_midi_device(QString path, bool with_header);
    // Refills the table from the hub's binding list.
    void update_midi_table();
    // Writes the mapping to `path` (empty: the file the writer chooses) with
    // `header` (null: the hub's). True without writing while the tab has no
    // controls.
    bool save_midi_device(QString path, ConsoleMapping* header);
    // Writes the tab's picture and lines with no controls and no bindings.
    bool save_new_mapping(QString path, ConsoleMapping* header);
    // The current state becomes the saved one and is written to file_path();
    // a failed write is reported in a box.
    void apply();
    // Back to the saved state; learning ends.
    void cancel();
    // Takes `controls` and `actions` (into the hub) as the current and the
    // saved state without writing: they were written to file_path() elsewhere.
    void take_saved_state(const QHash<QString, ConsoleControl>& controls, const QList<ConsoleAction>& actions);

    const console_id& consoleId() const { return _console_id; }
    QString file_path() const { return _file_path; }
    QString picture() const { return _picture; }
    const QHash<QString, ConsoleControl>& controls() const { return _controls; }
    void set_controls(const QHash<QString, ConsoleControl>& controls) { _controls = controls; }
    QStringList on_start() const { return _onstart; }
    QStringList on_exit() const { return _onexit; }

public slots:
    void on__addMIDIMapPushButton_clicked();
    void on__delMIDIMapPushButton_clicked();
    void on__factoryMIDIMapPushButton_clicked();
    void on__learnMIDIMapPushButton_clicked();
    void on__debugPushButton_clicked();
    void receive_midi_control_learn(dj::console_id devID, qint32 message);
    void receive_control_learn(dj::UIActionEnum action, int channel, dj::control_value value);
    void receive_closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint);

private slots:
    void on__ExportMIDIMapPushButton_clicked();
    void on__ImportMIDIMapPushButton_clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUpLook();
    void setUpTable();
    // The controller's binding list in the hub (empty when it has none).
    QList<ConsoleAction> bindings() const;
    // Replaces the controller's binding list in the hub (making the entry).
    void setBindings(const QList<ConsoleAction>& actions);
    // Appends a new binding; returns its row.
    int appendBinding(const ConsoleAction& action);
    void makeCurrent(int row, int column);
    void notifyChanged();
    // The control that `message` (wire order) belongs to: the first control
    // whose first input matches it, else a new one named by its pattern.
    ConsoleControl learnedControl(qint32 message);
    // Tells the user that the mapping could not be written to `path`.
    void reportNotWritten(const QString& path);
    // The file that a save with `path` and no header writes.
    QString writeTarget(const QString& path) const;

    console_id _console_id;
    QString _picture;
    QStringList _onstart;
    QStringList _onexit;
    bool _learn_action_pending = false;
    Ui::midi_controller_edit* ui;
    QHash<QString, ConsoleControl> _controls;
    int _learn_row = -1;
    bool _midi_learned = false;
    QList<ConsoleAction> _saved_actions;
    QHash<QString, ConsoleControl> _saved_controls;
    QString _file_path;
    QString _sysex;
};

}  // namespace dj
