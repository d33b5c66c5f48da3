/*
 * The library check panel. A count job fills the job thread's lists of missing and not analysed
 * files; the panel shows their sizes and offers the buttons that start the analyse, remove and
 * relocate jobs. Each job runs on the one thread object the panel owns. Each start stops a running
 * job, writes the job's inputs into the thread and increases a start counter. While the job runs,
 * the library's progress and status signals update the labels. The thread's finished signal leads
 * to showResult, which reads the results left in the thread's fields.
 */
#include "library/db/check/check_lib_widget.h"

#include "library/db/analize_database_thread.h"
#include "library/db/check/check_lib_dialogs.h"
#include "library/db/playlist_database.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyleOption>

namespace dj::view {

namespace {

using dbase::HPlaylistDatabase;

const QString kButtonStyle = QStringLiteral(
    "QPushButton{font-weight: bold;text-align: center;color:#E6E6E6}"
    "QPushButton {border-image:url(:/closeDialog/res/btn_normal.png);}\n"
    "QPushButton:normal {border-image:url(:/closeDialog/res/btn_normal.png);}\n"
    "QPushButton:hover {border-image:url(:/closeDialog/res/btn_hover.png);}"
    "QPushButton:pressed {border-image:url(:/closeDialog/res/btn_pressed.png);}"
    "QPushButton::menu-indicator{background: transparent;}\n"
    "QPushButton { height:23; width: 115;}");

const QString kProgressBarStyle = QStringLiteral(
    "QProgressBar {     border: 1px solid grey;     border-radius: 2px; }\n"
    "QProgressBar::chunk {     background-color: #05B8CC;     width: 10px; }\n"
    "QProgressBar {     border: 1px solid grey;     border-radius: 2px;     text-align: center; }");

// A blue-to-black band behind the captions.
const QString kCaptionStyle = QStringLiteral(
    "QLabel {background-color: qlineargradient(x1:0,y1:1,x2:1,y2:1, stop:0 #499EB5, stop:1 #1C1A1E) ; "
    "margin-right:4px; margin-left:4px; padding-left: 2px;}");

// White text and transparent bevel shades for the labels, so the text stays readable on the dark
// gradient captions.
QPalette textPalette()
{
    QPalette palette;
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::BrightText})
        palette.setBrush(QPalette::All, role, QColor(Qt::white));
    for (const QPalette::ColorRole role : {QPalette::Midlight, QPalette::Dark, QPalette::Mid})
        palette.setBrush(QPalette::All, role, QColor(Qt::transparent));
    palette.setBrush(QPalette::All, QPalette::HighlightedText, QBrush(Qt::white, Qt::SolidPattern));
    return palette;
}

// Formats a list size or count as plain decimal text for the count labels.
QString number(qsizetype n)
{
    return QStringLiteral("%1").arg(n);
}

// The library if one exists: the panel never makes one after the shut-down.
HPlaylistDatabase* existingLibrary()
{
    return HPlaylistDatabase::existingInstance();
}

}  // namespace

// The default provider opens real dialogs; setDialogs can swap in another one before a button is
// clicked.
CheckLibWidget::CheckLibWidget(QWidget* parent) : QWidget(parent), m_dialogs(std::make_unique<CheckLibDialogs>())
{
    ui.setupUi(this);
    applyLook();
    connect(ui.checkAnalize, &QPushButton::clicked, this, &CheckLibWidget::checkAnalizeClicked);
    connect(ui.checkRelocate, &QPushButton::clicked, this, &CheckLibWidget::checkRelocateClicked);
    connect(ui.checkRemove, &QPushButton::clicked, this, &CheckLibWidget::checkRemoveClicked);
    // The panel is passed only as the thread's owner field, not as a Qt parent, so the destructor
    // deletes the thread itself.
    m_thread = new dbase::AnalizeDatabaseThread(this);
    // Unlike the rest of the panel, which only uses a library that already exists, the constructor
    // asks for the instance so that it can connect the progress and status signals.
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    connect(library, &HPlaylistDatabase::update_analize_progresbar, this, &CheckLibWidget::updatePB);
    connect(library, &HPlaylistDatabase::update_status, this, &CheckLibWidget::updatestatus);
    // finished is sent from the job thread, so analizeFinished runs later on the panel's thread,
    // possibly after another job has started.
    connect(m_thread, &QThread::finished, this, &CheckLibWidget::analizeFinished);
}

CheckLibWidget::~CheckLibWidget()
{
    // The thread's destructor stops the job and waits for run() to return before the fields the
    // panel reads are freed.
    delete m_thread;
}

void CheckLibWidget::applyLook()
{
    for (QPushButton* button : {ui.backButton, ui.checkAnalize, ui.checkRelocate, ui.checkRemove}) {
        button->setStyleSheet(kButtonStyle);
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    }
    ui.progressBar->setStyleSheet(kProgressBarStyle);
    const QPalette palette = textPalette();
    for (QLabel* label : {ui.busylabel, ui.label_1, ui.label_11, ui.label_2, ui.label_22, ui.label_3, ui.label_33,
                          ui.status})
        label->setPalette(palette);
    for (QLabel* label : {ui.busylabel, ui.label_1, ui.label_2, ui.label_3, ui.status})
        label->setStyleSheet(kCaptionStyle);
    ui.status->setScaledContents(true);
    setAutoFillBackground(true);
}

void CheckLibWidget::paintEvent(QPaintEvent*)
{
    // The browser's background rule for the object name paints here.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void CheckLibWidget::setDialogs(std::unique_ptr<CheckLibDialogs> dialogs)
{
    m_dialogs = std::move(dialogs);
}

void CheckLibWidget::setShown(std::initializer_list<QWidget*> widgets, bool shown)
{
    for (QWidget* widget : widgets)
        widget->setVisible(shown);
}

// Only shows the widget; it starts no job.
void CheckLibWidget::show()
{
    QWidget::show();
}

// ---- Starting and stopping

void CheckLibWidget::startThread(dbase::AnalizeDBJobs job)
{
    // QThread::start does nothing while the thread runs, so the running job is stopped first. The
    // job is stored only after the stop, while no run reads it.
    StopJobAndReset();
    m_thread->m_job = job;
    // Paired with m_runsEnded in analizeFinished. Start run 1 (started 1), stop it, start run 2
    // (started 2): the finished signal of run 1 arrives with ended 1 < 2 and is ignored, and the
    // one of run 2 brings ended to 2 and shows the result.
    ++m_runsStarted;
    m_thread->start(QThread::NormalPriority);
}

void CheckLibWidget::startShown(dbase::AnalizeDBJobs job)
{
    SetWorkingLabels(job);
    startThread(job);
}

void CheckLibWidget::StartJob(dbase::AnalizeDBJobs job)
{
    startThread(job);
}

void CheckLibWidget::StopJobAndReset()
{
    // stop waits for run() to return; it is called only for a running thread.
    if (m_thread->isRunning())
        m_thread->stop();
}

void CheckLibWidget::CloseCheckLibPanel()
{
    // The panel stops the job even when no run is active, so the library is asked to stop m_job
    // either way before the panel goes back.
    m_thread->stop();
    emit back();
}

void CheckLibWidget::SetWorkingLabels(dbase::AnalizeDBJobs job)
{
    // While a job runs, the action buttons and the count labels are hidden; the result views show
    // the ones that apply again.
    setShown({ui.checkAnalize, ui.checkRemove, ui.checkRelocate, ui.label_1, ui.label_11, ui.label_2, ui.label_22,
              ui.label_3, ui.label_33},
             false);
    switch (job) {
    case dbase::JOB_COUNT:
    case dbase::JOB_REMOVE:
        // The remove job shows its progress as the count does.
        ui.busylabel->setText(QStringLiteral("Working..."));
        ui.busylabel->show();
        ui.status->hide();
        // The bar is set back to 0, so the last job's value does not show until the first progress
        // signal arrives.
        ui.progressBar->setValue(0);
        ui.progressBar->show();
        break;
    case dbase::JOB_ANALYZE:
    case dbase::JOB_REANALYZE:
    case dbase::JOB_MERGE:
        ui.busylabel->setText(QStringLiteral("Working..."));
        ui.busylabel->show();
        ui.status->clear();
        ui.status->show();
        ui.progressBar->show();
        ui.progressBar->setValue(0);
        break;
    // Relocation shows the status line but no progress bar.
    case dbase::JOB_RELOCATE:
        ui.busylabel->setText(QStringLiteral("Working..."));
        ui.busylabel->show();
        ui.status->clear();
        ui.status->show();
        break;
    default: break;
    }
}

void CheckLibWidget::StartCountFilesToProcess()
{
    startShown(dbase::JOB_COUNT);
}

void CheckLibWidget::checkAnalizeClicked()
{
    startShown(dbase::JOB_ANALYZE);
}

void CheckLibWidget::checkRemoveClicked()
{
    startShown(dbase::JOB_REMOVE);
}

void CheckLibWidget::checkRelocateClicked()
{
    const QString folder = m_dialogs->existingDirectory(this, QStringLiteral("Save Path"), QStringLiteral("./"));
    // A cancelled folder question returns before anything else, so a running job is left alone and
    // the labels stay as they were.
    if (folder.isEmpty())
        return;
    SetWorkingLabels(dbase::JOB_RELOCATE);
    StopJobAndReset();
    // The folder is written only after the stop, so no running job reads the field while it
    // changes. startThread's own stop then finds the thread idle.
    m_thread->m_relocateFolder = folder;
    startThread(dbase::JOB_RELOCATE);
}

void CheckLibWidget::ReanalyzeLib()
{
    startShown(dbase::JOB_REANALYZE);
}

void CheckLibWidget::importLibrary()
{
    // The working labels show before the file question, unlike relocation, which asks first.
    SetWorkingLabels(dbase::JOB_MERGE);
    // A cancelled question imports "" (nothing) and still shows the outcome.
    const QString file = m_dialogs->openFileName(this, QStringLiteral("Database to import"), QStringLiteral("./"),
                                                 QStringLiteral("*.db"));
    StopJobAndReset();
    // Written after the stop for the same reason as the relocate folder.
    m_thread->m_importFile = file;
    startThread(dbase::JOB_MERGE);
}

// ---- Progress and results

void CheckLibWidget::updatePB(const QString& status, int procent)
{
    // The library's progress signal carries the status line and the bar value together.
    ui.status->setText(status);
    ui.progressBar->setValue(procent);
}

void CheckLibWidget::updatestatus(const QString& status)
{
    ui.busylabel->setText(status);
}

void CheckLibWidget::analizeFinished()
{
    // Each finished signal is counted, the ignored ones too, so the count stays equal to
    // m_runsStarted once the last run has ended.
    ++m_runsEnded;
    if (m_runsEnded < m_runsStarted)
        return;  // the end of a stopped run, after the next one began
    HPlaylistDatabase* library = existingLibrary();
    if (library && library->JobStarted())
        return;  // a job's flag is still set: the panel stays in its working state
    // m_job is the job of the last start, which the counter check above makes the run that just
    // ended.
    showResult(m_thread->m_job);
}

void CheckLibWidget::showResult(dbase::AnalizeDBJobs job)
{
    switch (job) {
    case dbase::JOB_COUNT: showCount(); break;
    case dbase::JOB_ANALYZE:
        // The size is read as the argument before showAnalysisDone empties the list, so it shows
        // how many files the job was given.
        showAnalysisDone(int(m_thread->m_notAnalysedFiles.size()));
        showNumbersOfLastCount();
        break;
    case dbase::JOB_REMOVE: showRemoved(); break;
    // A finished relocation starts a new count, which refills the missing list and shows the new
    // numbers.
    case dbase::JOB_RELOCATE: StartCountFilesToProcess(); break;
    case dbase::JOB_REANALYZE: {
        HPlaylistDatabase* library = existingLibrary();
        // Job 5 checks every track, so the number shown is the library's track total, or 0 when no
        // library object exists.
        showAnalysisDone(library ? library->m_allTracksSize() : 0);
        break;
    }
    case dbase::JOB_MERGE: showImported(); break;
    default: break;
    }
}

void CheckLibWidget::showCount()
{
    ui.label_11->setText(number(m_thread->m_notAnalysedFiles.size()));
    ui.label_22->setText(number(m_thread->m_missingFiles.size()));
    // In the count job, m_count holds the library total.
    ui.label_33->setText(number(m_thread->m_count));
    setShown({ui.busylabel, ui.progressBar, ui.status}, false);
    setShown({ui.label_1, ui.label_11, ui.label_2, ui.label_22, ui.label_3, ui.label_33}, true);
    // Analysing is offered only when the count found files that are not analysed.
    ui.checkAnalize->setVisible(!m_thread->m_notAnalysedFiles.isEmpty());
    showMissingButtons();
}

// Jobs 2 and 5: the number checked, then the not analysed list is done with.
void CheckLibWidget::showAnalysisDone(int checked)
{
    ui.busylabel->setText(QStringLiteral("Analysis done. %1 file checked").arg(checked));
    // The list is emptied so that later result views, such as showRemoved, hide the analyse
    // button.
    m_thread->m_notAnalysedFiles.clear();
    ui.busylabel->show();
    setShown({ui.progressBar, ui.status}, false);
    showMissingButtons();
}

void CheckLibWidget::showNumbersOfLastCount()
{
    // After job 2, the missing and total counts of the last count stay valid and are shown again.
    setShown({ui.label_2, ui.label_22, ui.label_3, ui.label_33}, true);
}

void CheckLibWidget::showMissingButtons()
{
    // The remove and relocate buttons both work on the missing list, so they appear and disappear
    // together.
    const bool missing = !m_thread->m_missingFiles.isEmpty();
    ui.checkRemove->setVisible(missing);
    ui.checkRelocate->setVisible(missing);
}

void CheckLibWidget::showRemoved()
{
    // The size is read before the list is emptied, so the message gives the number of files the
    // remove job was given.
    ui.busylabel->setText(QStringLiteral("%1 missing file(s) removed.").arg(m_thread->m_missingFiles.size()));
    m_thread->m_missingFiles.clear();
    ui.busylabel->show();
    setShown({ui.progressBar, ui.status}, false);
    // Only the total of the last count is shown again; the missing count no longer applies after
    // the removal.
    setShown({ui.label_3, ui.label_33}, true);
    ui.checkAnalize->setVisible(!m_thread->m_notAnalysedFiles.isEmpty());
}

void CheckLibWidget::showImported()
{
    // For job 6, m_count holds either one of the library's two merge refusal values or the number
    // of tracks added.
    const int result = m_thread->m_count;
    if (result == HPlaylistDatabase::kMergeVolumeFile)
        ui.busylabel->setText(QStringLiteral("This library belongs to a removable drive and cannot be imported."));
    else if (result == HPlaylistDatabase::kMergeNotALibrary)
        ui.busylabel->setText(QStringLiteral("The chosen file is not a library database."));
    else
        ui.busylabel->setText(QStringLiteral("Import done. %1 files added to database").arg(result));
    // The not analysed list of the last count is dropped after an import, as after an analysis.
    m_thread->m_notAnalysedFiles.clear();
    ui.busylabel->show();
    setShown({ui.progressBar, ui.status}, false);
}

}  // namespace dj::view

#include "moc_check_lib_widget.cpp"
