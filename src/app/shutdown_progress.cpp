/*
 * Implements the shut-down progress dialog. Cancel and the close box both go to CancelRequested,
 * which sets the atomic flag the save thread polls and hides the dialog. SetProgress shows the
 * dialog again only while that flag is clear, so after a cancel it stays hidden.
 */
#include "app/shutdown_progress.h"

#include "app/ui_shutdown_progress.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

namespace dj::main {

ShutdownProgress::ShutdownProgress()
    : QDialog(nullptr, Qt::WindowFlags())
    , ui(std::make_unique<Ui_shutdown_progress>())
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowTitleHint);
    ui->setupUi(this);
    connect(ui->cancelPushButton, &QPushButton::clicked, this, &ShutdownProgress::CancelRequested);
    // The form fills the bar with a placeholder, so it is reset here and the first report starts
    // from an empty bar.
    ui->progressBar->setValue(0);
    // This replaces the window title that the form's retranslateUi set.
    setWindowTitle(QStringLiteral("ORVANE 40"));
    hide();
}

ShutdownProgress::~ShutdownProgress() = default;

void ShutdownProgress::SetProgress(float percent)
{
    if (isHidden() && !m_cancel.load())
        show();
    int value = 0;  // also for a value that is no number
    if (percent > 100.0f)
        value = 100;
    else if (percent > 0.0f)
        value = int(percent);
    ui->progressBar->setValue(value);
}

void ShutdownProgress::CancelRequested(bool checked)
{
    Q_UNUSED(checked);
    m_cancel.store(true);
    hide();
}

void ShutdownProgress::closeEvent(QCloseEvent* event)
{
    CancelRequested(false);
    event->accept();
}

} // namespace dj::main

#include "moc_shutdown_progress.cpp"
