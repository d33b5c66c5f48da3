// The two inline fields of a text zone: the BPM entry field (Return sends
// edit_bpm, the tap colours follow the deck's BPM tap) and the sample name
// field (a double-click on a sampler slot's name renames its file through the
// library).
#include "ui/elements/textzone_view.h"

#include "app/base/universal_separators.h"
#include "library/db/playlist_database.h"

#include <QtCore/QFileInfo>
#include <QtGui/QDoubleValidator>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLineEdit>

namespace dj::view {

namespace {

// A name that stays a plain file name in its folder.
bool isPlainFileName(const QString& name)
{
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && trimmed != QLatin1String(".") && trimmed != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

}  // namespace

// The background role and the Text brush are set for all three colour groups, so the field keeps
// the same colours whether its window is active, inactive or disabled.
void textzone_view::setFieldColours(const QColor& background, const QColor& text)
{
    QPalette palette = m_lineEdit->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setBrush(group, m_lineEdit->backgroundRole(), background);
        palette.setBrush(group, QPalette::Text, text);
    }
    m_lineEdit->setPalette(palette);
}

void textzone_view::buildNameField()
{
    // The name field covers the whole zone at its current size and starts hidden until
    // mouseDoubleClickEvent shows it. The event filter lets a focus loss end the edit, alongside
    // editingFinished.
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setFixedSize(size());
    m_lineEdit->setFont(m_lines.isEmpty() ? font() : m_lines[m_current].font);
    m_lineEdit->setFrame(false);
    setFieldColours(Qt::black, Qt::white);
    m_lineEdit->hide();
    m_lineEdit->installEventFilter(this);
    connect(m_lineEdit, &QLineEdit::editingFinished, this, &textzone_view::editFinished);
}

bool textzone_view::eventFilter(QObject* watched, QEvent* event)
{
    // Only a focus loss of the name field is handled. editFinished returns at once when the field
    // is already hidden, so a FocusOut that follows editingFinished does nothing more. The event
    // is always passed on to the base filter.
    if (watched == m_lineEdit && m_nameEdit && !m_bpmEdit && event->type() == QEvent::FocusOut)
        editFinished();
    return QWidget::eventFilter(watched, event);
}

void textzone_view::buildBpmField()
{
    // The BPM field is shown from the start over the zone at its design size. It takes at most six
    // characters that the double validator accepts. Its transparent background lets the zone show
    // through, and only Return sends the value.
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->move(0, 0);
    m_lineEdit->setMinimumSize(m_designSize);
    m_lineEdit->setMaxLength(6);
    m_lineEdit->setFont(m_lines.isEmpty() ? font() : m_lines[m_current].font);
    m_lineEdit->setFrame(false);
    m_lineEdit->setValidator(new QDoubleValidator(m_lineEdit));
    setFieldColours(Qt::transparent, Qt::white);
    m_lineEdit->show();
    connect(m_lineEdit, &QLineEdit::returnPressed, this, &textzone_view::bpmEdited);
}

bool textzone_view::templateHasBpm() const
{
    // The current line's template is searched for "%bpm" or "%Pbpm" in any case; with no lines
    // there is no template and so no BPM.
    if (m_lines.isEmpty())
        return false;
    const QString& text = m_lines[m_current].text;
    return text.contains(QLatin1String("%bpm"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("%Pbpm"), Qt::CaseInsensitive);
}

void textzone_view::bpmEdited()
{
    control_value value;
    value.kind = VALUE_auto;
    value.value = 0.0;
    value.text = m_mediaInfo.path;
    bool ok = false;
    // The typed tempo goes in extra and the track path in text. Text that does not parse as a
    // number, such as an empty field, still sends the action, with 0.0.
    const double bpm = m_lineEdit->text().toDouble(&ok);
    value.extra = QVariant(ok ? bpm : 0.0);
    emit do_action(ACTION_edit_bpm, m_channel, value);
}

// This ends the tap flash: after the tap timer's single shot the background set by AUDIO_bpm_tap
// is cleared, and the text stays grey.
void textzone_view::editTimerTimeout() { setFieldColours(Qt::transparent, Qt::gray); }

QString textzone_view::slotFilePath() const
{
    // The slot is the channel modulo 1000 and counts from one. Channel 1003 gives slot 3 and
    // sample index 2. Slot 0, or a slot beyond the sample list, gives an empty path.
    const int slot = m_channel % 1000;
    if (slot < 1 || slot > m_samples.samples.size())
        return QString();
    return m_samples.samples.at(slot - 1).path;
}

void textzone_view::sendRenameError()
{
    // The error kind and channel are sent both inside the payload and as the signal's own
    // arguments.
    UIDJError error;
    error.kind = DJERROR_track_load;
    error.text = tr("The file cannot be renamed");
    error.priority = 95;
    error.channel = m_channel;
    emit send_error(DJERROR_track_load, m_channel, QVariant::fromValue(error));
}

void textzone_view::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only a name-edit zone with a built field reacts. A missing path, or one that is not a file,
    // reports the rename error instead of opening the field. Either way the event still reaches
    // the base class.
    if (m_nameEdit && !m_bpmEdit && m_lineEdit) {
        const QString path = slotFilePath();
        const QFileInfo file(path);
        if (!path.isEmpty() && file.isFile()) {
            // The path, with universal separators, is kept for editFinished, which compares the
            // typed name with it and sends it as the old path.
            m_renamePath = toUniversalSeparators(path);
            m_lineEdit->show();
            // The file's own name: the zone's text may be in capitals, and left as it is would rename the file.
            m_lineEdit->setText(file.completeBaseName());
            m_lineEdit->end(false);
            m_lineEdit->selectAll();
            m_lineEdit->setFocus(Qt::OtherFocusReason);
        } else {
            sendRenameError();
        }
    }
    QWidget::mouseDoubleClickEvent(event);
}

void textzone_view::editFinished()
{
    // Returning while the field is hidden makes this run once per edit, although both
    // editingFinished and the FocusOut filter call it.
    if (!m_nameEdit || m_bpmEdit || !m_lineEdit || !m_lineEdit->isVisible())
        return;
    // The field is hidden before any check, so every exit closes the edit: an unchanged name, a
    // bad name, an unknown track or a failed rename.
    m_lineEdit->hide();
    const QString oldPath = m_renamePath;
    const QString name = m_lineEdit->text();
    if (name == QFileInfo(oldPath).completeBaseName())
        return;
    if (!isPlainFileName(name)) {
        sendRenameError();
        return;
    }
    dbase::HPlaylistDatabase* library = dbase::HPlaylistDatabase::getInstance();
    // A path the library does not list ends the edit silently, unlike an invalid name or a failed
    // RenameTrack, which both report an error.
    if (!library->m_allTracksContains(oldPath))
        return;
    const dbase::TrackPtr track = library->m_allTracksValue(oldPath);
    if (!track)
        return;
    if (!library->RenameTrack(track, name)) {
        sendRenameError();
        return;
    }
    // The renamed file: its path is the track's new path until the library's
    // save has moved the track's rows and made it the Absolute Path.
    const QString renamed = track->newPath();
    const QString absolute =
        toUniversalSeparators(renamed.isEmpty() ? track->column(dbase::COLUMN_absolute_path) : renamed);
    control_value value;
    value.kind = VALUE_string;
    value.text = absolute;
    // The list holds the old path, then the expected new path: the track's file path column, the
    // new name and the renamed file's suffix. For example, "/s", "kick2" and "wav" give
    // "/s/kick2.wav".
    value.extra = QStringList{oldPath, toUniversalSeparators(track->column(dbase::COLUMN_file_path) + QLatin1Char('/') +
                                                             name + QLatin1Char('.') + QFileInfo(absolute).suffix())};
    emit do_action(ACTION_sample_renamed, m_channel, value);
}

}  // namespace dj::view
