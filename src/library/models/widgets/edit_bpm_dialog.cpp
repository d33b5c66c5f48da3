/*
 * Runs the BPM editor. The field starts with the track's stored Bpm text. Each button reads the
 * field as a number, changes it and writes it back with two decimals. accept stores the field text
 * and queues the track for saving.
 */
#include "library/models/widgets/edit_bpm_dialog.h"

#include "library/db/playlist_database.h"

#include <cmath>

namespace dj::dbase {

namespace {

constexpr float kBpmStep = 0.04f;

}  // namespace

EditBPMDialog::EditBPMDialog(QSharedPointer<Track> track, QWidget* parent) : QDialog(parent), m_track(std::move(track))
{
    m_form.setupUi(this);
    m_form.m_bpm->setText(m_track->column(COLUMN_bpm));
    setWindowModality(Qt::WindowModal);
}

float EditBPMDialog::shownBpm() const
{
    bool ok = false;
    const float bpm = m_form.m_bpm->text().toFloat(&ok);
    // An unreadable or infinite text counts as 0, so the buttons then start from 0.
    return ok && std::isfinite(bpm) ? bpm : 0.0f;
}

void EditBPMDialog::showBpm(float bpm) { m_form.m_bpm->setText(QString::number(bpm, 'f', 2)); }

void EditBPMDialog::DecreaseBPM()
{
    const float bpm = shownBpm() - kBpmStep;
    // Decreasing stops at 0: 0.02 − 0.04 shows 0.00.
    showBpm(bpm < 0.0f ? 0.0f : bpm);
}

void EditBPMDialog::IncreaseBPM() { showBpm(shownBpm() + kBpmStep); }

void EditBPMDialog::HalfBPM() { showBpm(shownBpm() * 0.5f); }

void EditBPMDialog::DoubleBPM()
{
    const float bpm = shownBpm();
    showBpm(bpm + bpm);
}

void EditBPMDialog::accept()
{
    m_track->setColumn(COLUMN_bpm, m_form.m_bpm->text());
    HPlaylistDatabase::getInstance()->UpdateTracksToSave({m_track});
    QDialog::accept();
}

}  // namespace dj::dbase

#include "moc_edit_bpm_dialog.cpp"
