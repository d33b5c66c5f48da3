/*
 * Builds the record dialog by hand: a header with an info icon and a title, then four stacked
 * buttons, each wired by addButton to a slot. showDialog runs a fresh dialog modally and reads its
 * answer once exec returns. answer stores the response, marks it given and closes the dialog.
 * reject, reached through the close button or Escape, reports where the files stay and stores the
 * keep answer unless an answer already exists. Deleting needs a confirmation box whose default is
 * No.
 */
#include "audio/engine/pages/encoding_options.h"

#include "app/base/app_settings.h"

#include <QtCore/QDir>
#include <QtGui/QFont>
#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace dj::audio {

namespace {

// A black dialog with bold, light-grey text on buttons, labels and group boxes.
const QString kDialogStyle = QStringLiteral(
    "QDialog{ font-weight=bold;border-width: 4px; background:#000000;}"
    "QAbstractButton{font-weight: bold;text-align: center;color:#E6E6E6}"
    "QLabel{font-weight: bold;color:#E6E6E6}"
    "QGroupBox{font-weight: bold;color:#E6E6E6}");
const QString kTitleStyle =
    QStringLiteral("QLabel{color:white;font-size:16px; font-weight:bold; border-bottom: 2px solid #333333;}");
const QString kButtonStyle =
    QStringLiteral("QPushButton {border-image:url(:/closeDialog/res/btn_normal.png);}"
                   "QPushButton:normal {border-image:url(:/closeDialog/res/btn_normal.png);}"
                   "QPushButton:disabled {border-image:url(:/closeDialog/res/btn_disabled.png);}"
                   "QPushButton:hover {border-image:url(:/closeDialog/res/btn_hover.png);}"
                   "QPushButton:pressed {border-image:url(:/closeDialog/res/btn_pressed.png);}"
                   "QPushButton::menu-indicator{background: transparent;}");
const QString kInfoPicture = QStringLiteral(":/encodeOptions/res/info_icon.png");

QString recordingFolder()
{
    // Reads the recording folder from the global settings and shows it with the platform's
    // separators; both message boxes use it.
    return QDir::toNativeSeparators(dj::global_settings.record.get().directory);
}

}  // namespace

// Created without a parent, so it is a top-level window.
Encoding_options::Encoding_options() : QDialog(nullptr)
{
    // Removes the title bar's help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Fixed at kWidth by kHeight, 200 by 230 pixels.
    setFixedSize(kWidth, kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStyleSheet(kDialogStyle);

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(0, 0, 15, 0);
    header->setSpacing(3);
    m_iconLabel = new QLabel(this);
    m_iconLabel->setFixedSize(33, 33);
    m_iconLabel->setPixmap(QPixmap(kInfoPicture));
    m_titleLabel = new QLabel(tr("Save the record"), this);
    m_titleLabel->setFixedSize(130, 30);
    m_titleLabel->setStyleSheet(kTitleStyle);
    // A narrow face, so that the title fits its 130 pixels at 16 pixels.
    m_titleLabel->setFont(QFont(QStringLiteral("Arial")));
    header->addWidget(m_iconLabel);
    header->addWidget(m_titleLabel);
    m_mainLayout->addLayout(header);

    m_buttonLayout = new QVBoxLayout();
    m_buttonLayout->setSpacing(10);
    m_buttonLayout->setContentsMargins(30, 0, 30, 0);
    m_buttonLayout->setAlignment(Qt::AlignHCenter);
    // The order of these calls is the top-to-bottom order of the buttons.
    m_saveButton = addButton(tr("Save"), &Encoding_options::saveBTn_pressed);
    m_saveCompressedButton = addButton(tr("Save Compressed"), &Encoding_options::saveCompBtn_pressed);
    m_saveShareButton = addButton(tr("Save And Share"), &Encoding_options::saveShareBtn_pressed);
    m_cancelButton = addButton(tr("Cancel"), &Encoding_options::cancelBtn_pressed);
    m_mainLayout->addLayout(m_buttonLayout);
}

QPushButton* Encoding_options::addButton(const QString& text, void (Encoding_options::*slot)())
{
    auto* button = new QPushButton(text, this);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(25);
    // The layout places the button by its widget rectangle rather than the style's layout
    // rectangle.
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    button->setStyleSheet(kButtonStyle);
    m_buttonLayout->addWidget(button, 0, Qt::AlignHCenter);
    // Answers on press, not on click, so the answer is given before the mouse button is released.
    connect(button, &QPushButton::pressed, this, slot);
    return button;
}

int Encoding_options::showDialog()
{
    // A local object: exec blocks until the dialog closes, so its fields can still be read
    // afterwards.
    Encoding_options dialog;
    dialog.exec();
    return dialog.m_answered ? dialog.getResponse() : kKeep;
}

void Encoding_options::answer(int response)
{
    m_response = response;
    // m_answered is set before close(), because closing a visible QDialog goes through reject.
    // Without the flag, reject would replace the answer with kKeep and show the kept message.
    m_answered = true;
    close();
}

void Encoding_options::saveBTn_pressed() { answer(kKeep); }

// 2 asks for the files compressed into one file.
void Encoding_options::saveCompBtn_pressed() { answer(2); }

// 3 asks for compressing and sharing.
void Encoding_options::saveShareBtn_pressed() { answer(3); }

// Only an explicit, confirmed choice deletes the recording.
void Encoding_options::cancelBtn_pressed()
{
    // Answering No leaves the dialog open with no answer.
    if (confirmDelete())
        answer(0);
}

bool Encoding_options::confirmDelete()
{
    QMessageBox box(QMessageBox::Question, tr("Save the record"),
                    tr("Delete this recording? The files in %1 cannot be brought back.").arg(recordingFolder()),
                    QMessageBox::Yes | QMessageBox::No, this);
    // No is the default, so pressing Enter does not delete.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void Encoding_options::reject()
{
    // Only a dialog without an answer shows the message and stores kKeep; after answer(), the
    // close passes straight through.
    if (!m_answered) {
        tellKept();
        m_response = kKeep;
        m_answered = true;
    }
    QDialog::reject();
}

void Encoding_options::tellKept()
{
    QMessageBox box(QMessageBox::Information, tr("Save the record"),
                    tr("The recording was kept as it is in %1.").arg(recordingFolder()), QMessageBox::Ok, this);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

}  // namespace dj::audio

#include "moc_encoding_options.cpp"
