#pragma once
// The binding value dialog: edits a binding's action, channel, value (kind,
// number or text, range, temporary flag) and four conditions through
// pointers to the opener's working copies. Every change in a widget is
// written through at once and shown as an action string preview; "Ok" and
// "Cancel" only end the dialog, and the opener keeps the copies when exec()
// returned Accepted. The pointed values must outlive the dialog; none may be
// null. GUI thread only.
#include "app/vocabulary/control_value.h"
#include "app/vocabulary/vocabulary.h"

#include <QtWidgets/QDialog>

#include <memory>

class Ui_value_edit;

namespace dj {

class value_edit : public QDialog {
    Q_OBJECT
public:
    // `conditions` points at four ints (conditions 1 to 4; -1 none, 0..8).
    value_edit(UIActionEnum* action, UIChannelIdEnum* channel, control_value* value, int* conditions,
               QWidget* parent = nullptr);
    ~value_edit() override;
    value_edit(const value_edit&) = delete;
    value_edit& operator=(const value_edit&) = delete;

    // Rebuilds the preview line from the pointed values.
    void update_output_string();

private slots:
    void on__actionComboBox_currentIndexChanged(int row);
    void on__deckComboBox_currentIndexChanged(int row);
    void on__typeComboBox_currentIndexChanged(int row);
    void on__valueIntSpinBox_valueChanged(int number);
    void on__valueStringLineEdit_textChanged(const QString& text);
    void on__temporaryYesRadioButton_clicked();
    void on__temporaryNoRadioButton_clicked();
    // Connected by the constructor: the combos' names match no slot name.
    void on__comboBoxCondition1_currentIndexChanged(int row);
    void on__comboBoxCondition2_currentIndexChanged(int row);
    void on__comboBoxCondition3_currentIndexChanged(int row);
    void on__comboBoxCondition4_currentIndexChanged(int row);

private:
    void setUpLook();
    void fillActionList();
    void fillDeckList();
    void fillTypeList();
    void fillValueWidgets();
    void fillConditions();
    void showValueWidgets(int kind);
    void storeCondition(int index, int row);

    std::unique_ptr<Ui_value_edit> form;
    UIActionEnum* action;
    UIChannelIdEnum* channel;
    control_value* value;
    int* conditions;
    bool ready = false;
};

}  // namespace dj
