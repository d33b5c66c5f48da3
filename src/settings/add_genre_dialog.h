#pragma once
// The small dialog of the browser page's add button: a genre name, a colour
// button that opens the colour dialog (red until the user picks another) and
// "Ok", which accepts only a valid name.
#include <QtGui/QColor>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace dj {

class AddGenreDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddGenreDialog(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    QString genre() const { return m_genre; }
    QLineEdit* nameEditor() { return &m_name; }
    QPushButton* colorButton() { return &m_colorButton; }
    QPushButton* okButton() { return &m_okButton; }

    // A genre name is valid when it is not empty and does not read as a
    // whole number other than zero, nor as "0" itself ("00" and "-0" pass).
    static bool isValidGenreName(const QString& trimmedName);

public slots:
    // A picked colour becomes the dialog's colour and the button's icon; a
    // cancelled pick keeps the previous colour.
    void SelectColor();
    // Takes the trimmed name; a valid one closes the dialog as accepted, an
    // invalid one shows "Enter a valid genre name first!" and stays.
    void accept() override;

private:
    QColor m_color{Qt::red};
    QString m_genre;
    QLineEdit m_name;
    QPushButton m_colorButton;
    QPushButton m_okButton;
};

}  // namespace dj
