#pragma once
// The rename dialog of the browser: one row of a file-name line edit,
// "Cancel" and "Ok". With a track it renames the track's file on disk
// through the library (same folder, same suffix) and tells the outcome by
// GetRenameSucceded(); without a track it only returns the new name of a
// playlist or favourite folder. Run with exec(): its result does not tell
// success, the flag or the new name does.
#include "library/db/track/track.h"

#include "app/core/file_name_validator.h"

#include <QtCore/QString>
#include <QtWidgets/QDialog>

#include <memory>

namespace Ui {
class RenameDlg;
}

class RenameDlg : public QDialog {
    Q_OBJECT
public:
    // With a track the line edit offers the file's base name and the title
    // stays empty; without one the dialog shows `title` and `text`.
    RenameDlg(dj::dbase::TrackPtr track, QWidget* parent, QString title, QString text);
    ~RenameDlg() override;

    bool GetRenameSucceded() const { return m_renameSucceeded; }
    // The accepted name without a track; empty otherwise.
    QString newName() const { return m_newName; }

public slots:
    void accept() override;
    void reject() override;

private:
    QString m_text;
    QString m_newName;
    dj::dbase::TrackPtr m_track;
    std::unique_ptr<Ui::RenameDlg> m_form;
    dj::QFNameValidator m_validator;
    bool m_renameSucceeded = false;
};
