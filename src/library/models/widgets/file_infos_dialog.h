#pragma once
// The "File Infos" dialog of the library browser: one track's file path and
// tags (title, artist, composer, album, genre, year, BPM, comment) beside its
// cover, editable when the caller allows it. OK writes the fields back into
// the shared track record; saving the record is the caller's business.
//
// A field whose stored text is longer than the field's limit shows its
// beginning; as long as it still shows exactly that beginning, OK writes the
// stored text back in full, so opening a track and pressing OK never cuts
// its tags.
#include "ui_file_infos_dialog.h"

#include "library/db/track/track.h"

#include <QtCore/QHash>
#include <QtCore/QSharedPointer>
#include <QtCore/QSize>
#include <QtGui/QImage>
#include <QtWidgets/QDialog>

class QLineEdit;

namespace dj::dbase {

class FileInfosDialog : public QDialog {
    Q_OBJECT
public:
    FileInfosDialog(QSharedPointer<Track> track, bool editable, QWidget* parent);

    // Shows the picture in the cover label, scaled to it.
    void SetCoverArt(QImage image);
    // The cover label's size: the size to ask the cover cache for.
    QSize GetCoverArtSize() const;
    // The track the dialog shows.
    QSharedPointer<Track> track() const { return m_track; }

public slots:
    void ReloadTitle();
    void ReloadComment();
    void ReloadBPM();
    void ReloadArtist();
    void ReloadComposer();
    void ReloadAlbum();
    void ReloadGenre();
    void ReloadYear();
    void accept() override;

private:
    // Puts `text` into the field (its cursor at the start, so that a long
    // text shows its beginning) and remembers it as the field's stored text.
    void fill(QLineEdit* field, const QString& text, bool cursorAtStart = true);
    // The text OK writes for the field: its stored text when the field still
    // shows the limit-cut beginning of it, else what the field shows.
    QString fieldText(const QLineEdit* field) const;

    QSharedPointer<Track> m_track;
    Ui_FileInfosDialog m_form;
    QHash<const QLineEdit*, QString> m_storedTexts;
};

}  // namespace dj::dbase
