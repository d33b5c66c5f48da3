/*
 * Sends the party dialog's print and save questions through replaceable function objects held in
 * function-local statics, and falls back to QPrintDialog and QFileDialog when none is set. Every
 * call shares those statics, so a replacement stays in effect until the next setter call.
 */
#include "online/party_dialogs.h"

#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QFileDialog>

#include <memory>

namespace dj {

namespace {

PartyDialogs::PrintQuestion& printQuestion()
{
    // Built on first use; it stays empty until setPrintQuestion stores a function.
    static PartyDialogs::PrintQuestion question;
    return question;
}

PartyDialogs::SaveQuestion& saveQuestion()
{
    static PartyDialogs::SaveQuestion question;
    return question;
}

}  // namespace

bool PartyDialogs::acceptPrint(QPrinter& printer, QWidget* parent)
{
    if (printQuestion())
        return printQuestion()(printer, parent);
    // The unique_ptr deletes the dialog right after exec, although it also has a parent.
    const auto dialog = std::make_unique<QPrintDialog>(&printer, parent);
    return dialog->exec() == QDialog::Accepted;
}

PartyDialogs::SaveAnswer PartyDialogs::askSaveName(QWidget* parent, const QString& caption, const QString& name,
                                                   const QString& filters)
{
    if (saveQuestion())
        return saveQuestion()(parent, caption, name, filters);
    SaveAnswer answer;
    // The selected filter is filled in through the out-pointer.
    answer.fileName = QFileDialog::getSaveFileName(parent, caption, name, filters, &answer.selectedFilter);
    return answer;
}

void PartyDialogs::setPrintQuestion(PrintQuestion question) { printQuestion() = std::move(question); }

void PartyDialogs::setSaveQuestion(SaveQuestion question) { saveQuestion() = std::move(question); }

}  // namespace dj
