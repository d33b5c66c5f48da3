#pragma once
// The BPM editor of one track: the BPM as text with buttons that step it by
// 0.04, halve and double it. OK writes the text into the track's Bpm column
// unchanged and queues the track for the library's save worker; nothing else
// of the track changes (no beat grid, no analysis).
#include "ui_edit_bpm_dialog.h"

#include "library/db/track/track.h"

#include <QtCore/QSharedPointer>
#include <QtWidgets/QDialog>

namespace dj::dbase {

class EditBPMDialog : public QDialog {
    Q_OBJECT
public:
    EditBPMDialog(QSharedPointer<Track> track, QWidget* parent);

public slots:
    void DecreaseBPM();
    void IncreaseBPM();
    void HalfBPM();
    void DoubleBPM();
    void accept() override;

private:
    // The field's text as a number (0 when it is not one).
    float shownBpm() const;
    void showBpm(float bpm);

    QSharedPointer<Track> m_track;
    Ui_EditBPMDialog m_form;
};

}  // namespace dj::dbase
