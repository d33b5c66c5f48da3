/*
 * Supplies the widget versions of app_base's services: the settings window factory, the dark
 * warning boxes and FileUtils' Yes/No question. A warning falls back to a log line when there is
 * no widget application, and it is queued to the application's thread when it comes from another
 * thread.
 */
#include "app/core/gui_services.h"

#include "app/base/file_utils.h"
#include "app/base/settings_manager.h"
#include "app/core/dark_theme.h"
#include "app/core/settings_window_host.h"

#include <QtCore/QDebug>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

namespace dj {

namespace {

void showDarkBox(const QString& text)
{
    // exec() blocks in a local event loop until the user presses OK.
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("ORVANE"));
    box.setIcon(QMessageBox::Warning);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setStyleSheet(dark_dialog_style());
    box.exec();
}

} // namespace

void show_warning(const QString& text)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app)) {
        qWarning().noquote() << text;
        return;
    }
    if (QThread::currentThread() == app->thread())
        showDarkBox(text);
    else
        QMetaObject::invokeMethod(app, [text] { showDarkBox(text); }, Qt::QueuedConnection);
}

namespace {

bool askYesNo(const QString& title, const QString& text)
{
    // Any answer other than Yes, including closing the box, counts as no.
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Yes | QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

void install_settings_window()
{
    settings_manager::set_window_factory([] { return std::make_unique<settings_window_host>(); });
}

void install_message_boxes()
{
    settings_manager::set_message_runner(show_warning);
    FileUtils::setQuestionRunner(askYesNo);
}

} // namespace dj
