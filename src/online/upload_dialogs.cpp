/*
 * Sends the upload dialog's file question and its information boxes through replaceable
 * std::function hooks. When a hook is empty, QFileDialog and QMessageBox are used instead.
 */
#include "online/upload_dialogs.h"

#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>

namespace dj::online {

namespace {

UploadDialogs::FileQuestion& fileQuestion()
{
    // Each hook lives in a function-local static, built on first use and kept for the rest of the
    // program; the setters replace it in place.
    static UploadDialogs::FileQuestion question;
    return question;
}

UploadDialogs::InfoBox& infoBox()
{
    static UploadDialogs::InfoBox box;
    return box;
}

}  // namespace

QString UploadDialogs::askFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    if (fileQuestion())
        return fileQuestion()(parent, caption, folder, filter);
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

void UploadDialogs::inform(QWidget* parent, const QString& title, const QString& text)
{
    if (infoBox()) {
        infoBox()(parent, title, text);
        return;
    }
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

void UploadDialogs::setFileQuestion(FileQuestion question) { fileQuestion() = std::move(question); }

void UploadDialogs::setInfoBox(InfoBox box) { infoBox() = std::move(box); }

}  // namespace dj::online
