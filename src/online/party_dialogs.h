#pragma once
// The questions of the party dialog's print and save, asked through one
// provider so that a test can answer them. Without a test's answer, Qt's
// print dialog and save-file dialog ask the user. GUI thread.
#include <QtCore/QString>

#include <functional>

class QPrinter;
class QWidget;

namespace dj {

class PartyDialogs {
public:
    // The print dialog for `printer` over `parent`; true when accepted (the
    // printer then holds the chosen settings).
    using PrintQuestion = std::function<bool(QPrinter& printer, QWidget* parent)>;
    // A file name to save under: `caption`, the proposed `name`, `filters`
    // ("a;;b"); the chosen name ("" when cancelled) and the filter selected.
    struct SaveAnswer {
        QString fileName;
        QString selectedFilter;
    };
    using SaveQuestion =
        std::function<SaveAnswer(QWidget* parent, const QString& caption, const QString& name, const QString& filters)>;

    static bool acceptPrint(QPrinter& printer, QWidget* parent);
    static SaveAnswer askSaveName(QWidget* parent, const QString& caption, const QString& name,
                                  const QString& filters);

    // Replace the askers (an empty function restores Qt's dialogs).
    static void setPrintQuestion(PrintQuestion question);
    static void setSaveQuestion(SaveQuestion question);
};

}  // namespace dj
