#pragma once
// The name dialog of the browser's playlist saving and history export: one
// row of a file-name line edit, "Cancel" and "Ok". Titled "Playlist", it
// refuses an empty name and asks before an existing playlist file of the
// user folder is overwritten; titled "History", it makes the name an M3U
// file name ("history.m3u" when empty). Run with exec(); afterwards the
// caller reads the name and the format.
#include "app/core/file_name_validator.h"

#include <QtCore/QString>
#include <QtWidgets/QDialog>

#include <memory>

namespace Ui {
class ExportFormatPopup;
}

class ExportFormatPopup : public QDialog {
    Q_OBJECT
public:
    ExportFormatPopup(QWidget* parent, QString title);
    ~ExportFormatPopup() override;

    // The playlist format the caller saves with: always 0 (M3U).
    int format() const { return m_format; }
    // The accepted name: for "Playlist" without suffix, for "History" an
    // M3U file name; empty before the dialog was accepted.
    QString name() const { return m_name; }
    QString title() const { return m_title; }

public slots:
    void accept() override;
    void reject() override;
    // Changes nothing; nothing is connected to it.
    void currentIndexChanged(int index);

private:
    // The overwrite question for an existing playlist file; true to go on.
    bool overwriteConfirmed(const QString& fileName);

    int m_format = 0;
    QString m_name;
    std::unique_ptr<Ui::ExportFormatPopup> m_form;
    QString m_title;
    dj::QFNameValidator m_validator;
};
