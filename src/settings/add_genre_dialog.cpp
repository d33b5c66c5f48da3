/*
 * Builds the add-genre dialog as one horizontal row holding the name field, the colour button and
 * Ok. The colour button runs SelectColor, which stores the picked colour in m_color and shows it
 * as the button's icon. Ok runs accept, which trims the name into m_genre and closes the dialog
 * only when isValidGenreName passes; otherwise it shows a styled warning box and the dialog stays
 * open.
 */
#include "settings/add_genre_dialog.h"

#include "app/core/dark_theme.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMessageBox>

namespace dj {

AddGenreDialog::AddGenreDialog(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(&m_name);
    layout->addWidget(&m_colorButton);
    layout->addWidget(&m_okButton);

    m_name.setFixedWidth(100);
    m_name.setAttribute(Qt::WA_MacShowFocusRect, false);
    // The style sheet paints the button red to match m_color's starting red; after a pick, the
    // icon swatch shows the new colour while this background stays.
    m_colorButton.setStyleSheet(QStringLiteral("QPushButton { background-color: red;}"));
    connect(&m_colorButton, &QPushButton::clicked, this, &AddGenreDialog::SelectColor);
    m_okButton.setText(tr("Ok"));
    m_okButton.setStyleSheet(dialog_button_style());
    connect(&m_okButton, &QPushButton::clicked, this, &AddGenreDialog::accept);
}

bool AddGenreDialog::isValidGenreName(const QString& trimmedName)
{
    if (trimmedName.isEmpty() || trimmedName == QLatin1String("0"))
        return false;
    bool ok = false;
    const int number = trimmedName.toInt(&ok, 10);
    // Text that parses as a base-10 int passes only when its value is zero: "Rock" does not parse
    // and passes, while "42" parses to 42 and is rejected.
    return !ok || number == 0;
}

void AddGenreDialog::SelectColor()
{
    QColorDialog dialog{QColor(Qt::red)};
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // A cancelled pick keeps the colour: clearing it would store black under a button still showing the old colour.
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_color = dialog.selectedColor();
    QPixmap swatch(m_colorButton.size());
    swatch.fill(m_color);
    m_colorButton.setIcon(QIcon(swatch));
}

void AddGenreDialog::accept()
{
    // m_genre is written even when the name is rejected, so genre() holds a valid name only once
    // the dialog has closed as accepted.
    m_genre = m_name.text().trimmed();
    if (isValidGenreName(m_genre)) {
        QDialog::accept();
        return;
    }
    QMessageBox box(this);
    box.setText(tr("Enter a valid genre name first!"));
    box.setWindowTitle(tr("Add Genre"));
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setStyleSheet(dialog_button_style());
    box.setStyleSheet(QStringLiteral("QDialog {background:#000000;}"));
    box.exec();
}

}  // namespace dj

#include "moc_add_genre_dialog.cpp"
