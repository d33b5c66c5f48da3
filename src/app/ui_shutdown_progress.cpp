/*
 * Builds the shut-down dialog's widgets in code. An outer vertical layout holds an inner one
 * containing the label, then a row with the progress bar and the Cancel button, then an expanding
 * spacer. setupUi must run before retranslateUi, since the latter writes into the label and button
 * that setupUi creates.
 */
#include "app/ui_shutdown_progress.h"

#include "app/core/dark_theme.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>

namespace dj::main {

void Ui_shutdown_progress::setupUi(QDialog* dialog)
{
    // An object name that the caller already gave the dialog is kept; only an unnamed dialog gets
    // the form's name.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("shutdown_progress"));
    dialog->resize(405, 78);
    dialog->setStyleSheet(dark_dialog_style());
    dialog->setModal(false);

    verticalLayout_2 = new QVBoxLayout(dialog);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(-1, -1, -1, 0);  // style margins, none below

    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    verticalLayout->addWidget(label);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    progressBar = new QProgressBar(dialog);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    // This value is a placeholder; the ShutdownProgress constructor sets the bar to 0 right after
    // setupUi.
    progressBar->setValue(24);
    progressBar->setTextVisible(false);
    progressBar->setInvertedAppearance(false);
    progressBar->setTextDirection(QProgressBar::TopToBottom);
    horizontalLayout->addWidget(progressBar);
    cancelPushButton = new QPushButton(dialog);
    cancelPushButton->setObjectName(QStringLiteral("cancelPushButton"));
    horizontalLayout->addWidget(cancelPushButton);
    verticalLayout->addLayout(horizontalLayout);

    // The spacer takes any extra height when the dialog grows taller than 78 pixels, which keeps
    // the label and the bar at the top.
    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout->addItem(verticalSpacer);
    verticalLayout_2->addLayout(verticalLayout);

    retranslateUi(dialog);
}

void Ui_shutdown_progress::retranslateUi(QDialog* dialog)
{
    // ShutdownProgress sets its own window title after setupUi, so this translated title is not
    // the one shown.
    dialog->setWindowTitle(QCoreApplication::translate("shutdown_progress", "ORVANE"));
    label->setText(QCoreApplication::translate("shutdown_progress", "Storing  Sound Library..."));
    cancelPushButton->setText(QCoreApplication::translate("shutdown_progress", "Cancel"));
}

} // namespace dj::main
