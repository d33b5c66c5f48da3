/*
 * The default provider: each question opens the platform's modal file dialog and returns its
 * answer, or an empty string when the user cancels.
 */
#include "library/db/check/check_lib_dialogs.h"

#include <QtWidgets/QFileDialog>

namespace dj::view {

QString CheckLibDialogs::existingDirectory(QWidget* parent, const QString& title, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(parent, title, startFolder, QFileDialog::ShowDirsOnly);
}

QString CheckLibDialogs::openFileName(QWidget* parent, const QString& title, const QString& startFolder,
                                      const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, startFolder, filter);
}

}  // namespace dj::view
