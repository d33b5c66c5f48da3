/*
 * Builds the about form and moves its update controls between idle, offer, downloading and done,
 * in answer to the checker's results and the user's buttons. m_offeredVersion starts equal to the
 * program's own version; a different value is what turns check_update into the offer. Each box
 * runs through m_runBox, so tests can answer it. Apply and cancel both cancel the checker's
 * commands and return to idle. set_apply_button_enable keeps the window's Ok off while a download
 * runs.
 */
#include "settings/settings_about.h"

#include "app/base/settings_manager.h"
#include "app/core/dark_theme.h"
#include "app/core/settings_window.h"
#include "settings/update_checker.h"

#include "ui_settings_about.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QUrl>
#include <QtGui/QPalette>
#include <QtGui/QPixmap>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#ifndef ORVANE_VERSION_STRING
// Used when the build defines no version text.
#define ORVANE_VERSION_STRING "2.0.99 build 4563"
#endif

namespace dj {

namespace {
const QString kThirdPartyFile = QStringLiteral("ThirdPartiesSoftware.rtf");
}  // namespace

settings_about::settings_about(common::updateChecker* checker, QWidget* parent)
    : settings_panel(SETTINGS_about, parent)
    , ui(new Ui::settings_about)
    , m_checker(checker)
    , m_offeredVersion(own_version())
    , m_runBox([](QMessageBox& box) { box.exec(); })
{
    setUpForm();
    // The URL is fully encoded and then HTML-escaped, so characters in the path cannot close the
    // href attribute or the link early.
    ui->labelThirdParty->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                     .arg(third_party_url().toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                          tr("Third Parties Softwares")));
    // Without a checker, the buttons stay unconnected and message boxes keep the default style.
    if (m_checker) {
        connect(ui->updateButton, &QPushButton::released, this, &settings_about::get_update);
        connect(ui->check_update_button, &QPushButton::released, this, &settings_about::check_update);
        m_messageStyle = dark_dialog_style();
    }
}

settings_about::settings_about(QWidget* parent)
    : settings_about(nullptr, parent)
{
    ui->labelThirdParty->setStyleSheet(QStringLiteral("QLabel{font-weight:normal;}"));
}

settings_about::~settings_about()
{
    delete ui;
}

void settings_about::setUpForm()
{
    ui->setupUi(this);
    ui->labelImage->setPixmap(QPixmap(QStringLiteral(":/about/res/logo.png")));
    ui->labelVersion->setText(tr("Version: %1").arg(own_version()));
    QPalette palette = ui->logo_widget->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Window, QColor(255, 255, 255, 120));
    ui->logo_widget->setPalette(palette);
    // Hiding both puts the page in the idle state.
    ui->updateButton->hide();
    ui->progress_download->hide();
}

QString settings_about::own_version()
{
    return QStringLiteral(ORVANE_VERSION_STRING);
}

QUrl settings_about::third_party_url()
{
    // The licence file is looked for beside the executable, whether or not it exists.
    return QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath()).filePath(kThirdPartyFile));
}

void settings_about::setMessageBoxRunner(MessageBoxRunner runner)
{
    m_runBox = std::move(runner);
}

bool settings_about::show_message(const QString& title, const QString& text, int mode)
{
    QMessageBox box(this);
    box.setStyleSheet(m_messageStyle);
    box.setIconPixmap(QPixmap(QStringLiteral(":/closeDialog/res/warning_sign.png")));
    box.setWindowTitle(title);
    // Texts may carry what the server sent: never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    QPushButton* yes = nullptr;
    if (mode == 1) {
        yes = box.addButton(tr("Yes"), QMessageBox::YesRole);
        box.addButton(tr("No"), QMessageBox::NoRole);
    } else {
        box.addButton(tr("Ok"), QMessageBox::AcceptRole);
    }
    m_runBox(box);
    // Mode 0 has no Yes button, and a box closed without a click has no clicked button, so both
    // return false.
    return yes && box.clickedButton() == yes;
}

// ---------------------------------------------------------------- the offer

void settings_about::show_update_button(QString version)
{
    // This only stores the version. The offer button appears the next time check_update runs and
    // finds it differs from the program's own version.
    m_offeredVersion = version;
}

// Tells what the start-up check found; it never asks the server itself.
void settings_about::check_update()
{
    // m_checker is a QPointer, so a checker destroyed after construction also stops here.
    if (!m_checker)
        return;
    if (m_offeredVersion != own_version()) {
        ui->check_update_button->hide();
        ui->updateButton->show();
        return;
    }
    // "No new updates" only after a finished check: said otherwise, it would call an unknown answer up to date.
    QString text = tr("No new updates available.");
    const int status = m_checker->get_status();
    // The first matching reason wins: no server, then a recorded failure, then a check still idle
    // or running. The default text stands only when none of these applies.
    if (!m_checker->has_server())
        text = tr("No update server is set, so updates cannot be checked.");
    else if (!m_checker->check_failure().isEmpty())
        text = tr("The update check failed: ") + m_checker->check_failure();
    else if (status == common::updateChecker::Idle || status == common::updateChecker::Checking)
        text = tr("The update check has not finished yet.");
    show_message(tr("ORVANE"), text, 0);
}

void settings_about::get_update()
{
    if (!m_checker)
        return;
    if (!show_message(tr("ORVANE"), tr("Are you sure you want to update to version %1 ?").arg(m_offeredVersion), 1))
        return;
    // A false result leaves the page in the offer state, with nothing changed.
    if (!m_checker->get_setup())
        return;
    ui->progress_download->setRange(0, 100);
    ui->progress_download->setValue(0);
    ui->progress_download->show();
    ui->updateButton->setEnabled(false);
    emit set_apply_button_enable(false);
}

// A negative total is an unknown length: the bar turns busy. A total of 0
// says nothing and leaves the bar.
void settings_about::update_progress_bar(qint64 done, qint64 total)
{
    // A hidden bar means no download was started from this page, so the progress is ignored.
    if (ui->progress_download->isHidden() || total == 0)
        return;
    if (total < 0) {
        ui->progress_download->setRange(0, 0);
        return;
    }
    ui->progress_download->setRange(0, 100);
    // For 250 of 1000 bytes the value is 25. The cast truncates, so 999 of 1000 shows 99.
    ui->progress_download->setValue(int(double(done) / double(total) * 100.0));
}

void settings_about::hide_update_button()
{
    // This is the done state: the version line now names the version that was offered.
    ui->labelVersion->setText(tr("Version: %1").arg(m_offeredVersion));
    ui->updateButton->hide();
    ui->progress_download->hide();
    ui->check_update_button->show();
}

// The settings window may be made only now, after the download started:
// its Ok is switched off again while the download runs.
void settings_about::show_about_window()
{
    ui->check_update_button->hide();
    ui->updateButton->show();
    settings_manager* store = settings_manager::instance();
    store->show_settings_window(true);
    if (auto* window = qobject_cast<settings_window*>(store->settings_window()))
        window->enableWindow(this);
    if (!ui->progress_download->isHidden())
        emit set_apply_button_enable(false);
}

void settings_about::error_received(QString message)
{
    // The bar is reset before it is hidden, so a later download starts from an empty bar.
    if (!ui->progress_download->isHidden()) {
        ui->progress_download->setRange(0, 100);
        ui->progress_download->setValue(0);
        ui->progress_download->hide();
    }
    ui->check_update_button->show();
    ui->updateButton->setEnabled(true);
    ui->updateButton->hide();
    emit set_apply_button_enable(true);
    if (!message.isEmpty())
        show_message(tr("Error"), message, 0);
}

// ------------------------------------------------------ settings window

void settings_about::returnToIdle()
{
    if (m_checker)
        m_checker->cancel_commands();
    ui->updateButton->setEnabled(true);
    ui->updateButton->hide();
    ui->check_update_button->show();
    ui->progress_download->hide();
}

bool settings_about::apply_settings()
{
    // Always returns true after going idle; unlike cancel_settings, it emits no
    // set_apply_button_enable.
    returnToIdle();
    return true;
}

void settings_about::cancel_settings()
{
    returnToIdle();
    emit set_apply_button_enable(true);
}

}  // namespace dj

#include "moc_settings_about.cpp"
