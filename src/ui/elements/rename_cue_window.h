#pragma once
// The one-line window in which the user types a new name for a hot cue. The
// opener runs it modally and, when the run ends accepted (only through the
// "Done" button), reads the plain text of `text`.
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

namespace dj::view {

class rename_cue_window : public QDialog {
    Q_OBJECT
public:
    rename_cue_window(QWidget* parent, QString text);
    ~rename_cue_window() override;

    QTextEdit text;
    QPushButton button;

    using QDialog::done;

public slots:
    // Accepts the window.
    void done();
};

}  // namespace dj::view
