#pragma once
// The form of the shut-down progress dialog: a label over a progress bar
// with a Cancel button beside it.
#include <QtCore/QtGlobal>

class QDialog;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

namespace dj::main {

class Ui_shutdown_progress {
public:
    QVBoxLayout* verticalLayout_2 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QProgressBar* progressBar = nullptr;
    QPushButton* cancelPushButton = nullptr;
    QSpacerItem* verticalSpacer = nullptr;

    // Builds the widgets and layouts on `dialog` (405 x 78, dark style, not
    // modal) and sets their texts.
    void setupUi(QDialog* dialog);
    // The texts, translated in the context "shutdown_progress".
    void retranslateUi(QDialog* dialog);
};

} // namespace dj::main
