#pragma once
// The modal dialog "Save the record" shown when a master recording ends: keep
// the recorded files (1), compress them into one Ogg file (2), compress and
// share it (3), or delete the recording (0). Deleting asks first; closing
// the window or pressing Escape keeps the files and says where they are. A
// question ended from outside without an answer (the program ends while it
// is open) keeps them too.
#include <QtWidgets/QDialog>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace dj::audio {

class Encoding_options : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 230;
    // The answer that keeps the files as they are ("Save").
    static constexpr int kKeep = 1;

    Encoding_options();

    // Builds the dialog, runs it and returns its answer (0 to 3); kKeep when
    // its loop ended without an answer.
    static int showDialog();
    int getResponse() const { return m_response; }

public slots:
    void saveBTn_pressed();
    void saveCompBtn_pressed();
    void saveShareBtn_pressed();
    void cancelBtn_pressed();

protected:
    // The window's close button and Escape end here: the files are kept.
    void reject() override;

private:
    QPushButton* addButton(const QString& text, void (Encoding_options::*slot)());
    void answer(int response);
    bool confirmDelete();
    void tellKept();

    int m_response = 0;
    bool m_answered = false;
    QVBoxLayout* m_mainLayout = nullptr;
    QVBoxLayout* m_buttonLayout = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_saveCompressedButton = nullptr;
    QPushButton* m_saveShareButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_iconLabel = nullptr;
};

}  // namespace dj::audio
