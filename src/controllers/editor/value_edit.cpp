/*
 * Dialog that edits one controller binding in place: the caller passes pointers to an action, a
 * channel, a control value and an array of conditions, and each widget change writes straight
 * through them. The constructor fills the combos and widgets from the current values before
 * setting ready, so slots fired by that filling change nothing. After that, each slot stores its
 * widget's value and update_output_string rebuilds the preview text from all four. The condition
 * combos are connected only after their rows are set, and the caller's values stay changed even if
 * the dialog is then rejected.
 */
#include "controllers/editor/value_edit.h"

#include "controllers/editor/binding_dialog_styles.h"
#include "controllers/editor/editor_styles.h"
#include "controllers/mapping/action_string.h"
#include "controllers/types/console_action.h"
#include "ui_value_edit.h"

#include <QtWidgets/QComboBox>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace dj {

namespace {

// The channels a binding of this dialog can address.
constexpr std::array<int, 4> kDeckChannels{CHANNEL_active, CHANNEL_default, CHANNEL_deck1, CHANNEL_deck2};

// Makes the row whose item data equals `data` current, when there is one.
void selectData(QComboBox* combo, int data)
{
    // findData gives -1 when no row holds that data; the combo then keeps its current row, which
    // is row 0 right after filling.
    const int row = combo->findData(data);
    if (row >= 0)
        combo->setCurrentIndex(row);
}

}  // namespace

value_edit::value_edit(UIActionEnum* action_, UIChannelIdEnum* channel_, control_value* value_, int* conditions_,
                       QWidget* parent)
    : QDialog(parent), form(std::make_unique<Ui_value_edit>()), action(action_), channel(channel_), value(value_),
      conditions(conditions_)
{
    form->setupUi(this);
    setUpLook();
    fillActionList();
    // These run before ready is set, so the index changes they cause do not write back.
    selectData(form->_actionComboBox, *action);
    fillDeckList();
    selectData(form->_deckComboBox, *channel);
    fillTypeList();
    selectData(form->_typeComboBox, value->kind);
    fillValueWidgets();
    connect(form->_okPushButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(form->_cancelPushButton, &QPushButton::clicked, this, &QDialog::reject);
    ready = true;
    fillConditions();
    // Called by hand once ready is set, to show the widgets for the selected type; if value->kind
    // had no row, this stores the first row's kind in the value.
    on__typeComboBox_currentIndexChanged(form->_typeComboBox->currentIndex());
    update_output_string();
}

value_edit::~value_edit() = default;

void value_edit::setUpLook()
{
    using namespace controller_editor_style;
    setStyleSheet(dialogBackground());
    form->_okPushButton->setStyleSheet(sizedDialogButtons());
    form->_cancelPushButton->setStyleSheet(sizedDialogButtons());
    form->_valueIntSpinBox->setStyleSheet(spinBox());
    for (QComboBox* combo : {form->_actionComboBox, form->_deckComboBox, form->_typeComboBox,
                             form->comboBoxCondition1, form->comboBoxCondition2, form->comboBoxCondition3,
                             form->comboBoxCondition4})
        combo->setStyleSheet(valueCombo());
    form->_valueStringLineEdit->setStyleSheet(valueLineEdit());
    form->groupBox->setStyleSheet(settingsGroupBox());
}

void value_edit::fillActionList()
{
    std::vector<std::pair<QString, int>> names;
    names.reserve(UIActions.size());
    for (const UIActionRow& row : UIActions)
        names.emplace_back(QString::fromLatin1(row.name), row.value);
    // Sorted by name, then by value for equal names, as std::pair compares.
    std::sort(names.begin(), names.end());
    for (const auto& [name, rowValue] : names)
        form->_actionComboBox->addItem(name, rowValue);
}

void value_edit::fillDeckList()
{
    for (int id : kDeckChannels)
        form->_deckComboBox->addItem(get_channel_name(id), id);
}

void value_edit::fillTypeList()
{
    for (const UIValueRow& row : UIValues) {
        // Because VALUE_temporary is not offered, a value of that kind finds no row in selectData.
        if (row.id != VALUE_temporary)
            form->_typeComboBox->addItem(QString::fromLatin1(row.name), row.id);
    }
}

void value_edit::fillValueWidgets()
{
    // The spin box takes the value truncated to an int.
    form->_valueIntSpinBox->setValue(static_cast<int>(value->value));
    form->_valueStringLineEdit->setText(value->text);
    if (value->temporary)
        form->_temporaryYesRadioButton->setChecked(true);
    else
        form->_temporaryNoRadioButton->setChecked(true);
}

void value_edit::fillConditions()
{
    const std::array<QComboBox*, 4> combos{form->comboBoxCondition1, form->comboBoxCondition2,
                                           form->comboBoxCondition3, form->comboBoxCondition4};
    QStringList rows{QStringLiteral("-")};
    // Rows are "-" and then 0 to 8, so a row index is the condition plus one: -1 shows "-" and 3
    // shows row 4.
    for (int condition = 0; condition <= 8; ++condition)
        rows << QString::number(condition);
    for (std::size_t n = 0; n < combos.size(); ++n) {
        combos[n]->addItems(rows);
        // The rows are set before the connections below, so filling does not write back.
        combos[n]->setCurrentIndex(conditions[n] + 1);
    }
    connect(combos[0], &QComboBox::currentIndexChanged, this, &value_edit::on__comboBoxCondition1_currentIndexChanged);
    connect(combos[1], &QComboBox::currentIndexChanged, this, &value_edit::on__comboBoxCondition2_currentIndexChanged);
    connect(combos[2], &QComboBox::currentIndexChanged, this, &value_edit::on__comboBoxCondition3_currentIndexChanged);
    connect(combos[3], &QComboBox::currentIndexChanged, this, &value_edit::on__comboBoxCondition4_currentIndexChanged);
}

void value_edit::update_output_string()
{
    ConsoleAction binding;
    binding.action = *action;
    binding.channel = *channel;
    binding.value = *value;
    // Copies as many ints from conditions as the binding holds, so the caller's array must be at
    // least that long.
    std::copy_n(conditions, binding.conditions.size(), binding.conditions.begin());
    // The preview is always built without takeover.
    binding.takeover = false;
    form->_outputStringLabel->setText(get_string_from_midi_action(binding));
}

void value_edit::showValueWidgets(int kind)
{
    // Increment, decrement and set take a number from the spin box, string and range take text,
    // and any other kind shows neither widget nor the label.
    const bool number = kind == VALUE_increment || kind == VALUE_decrement || kind == VALUE_set;
    const bool text = kind == VALUE_string || kind == VALUE_range;
    form->_valueLabel->setVisible(number || text);
    form->_valueIntSpinBox->setVisible(number);
    form->_valueStringLineEdit->setVisible(text);
}

void value_edit::on__actionComboBox_currentIndexChanged(int row)
{
    if (!ready)
        return;
    *action = static_cast<UIActionEnum>(form->_actionComboBox->itemData(row).toInt());
    update_output_string();
}

void value_edit::on__deckComboBox_currentIndexChanged(int row)
{
    if (!ready)
        return;
    *channel = static_cast<UIChannelIdEnum>(form->_deckComboBox->itemData(row).toInt());
    update_output_string();
}

void value_edit::on__typeComboBox_currentIndexChanged(int row)
{
    if (!ready)
        return;
    value->kind = form->_typeComboBox->itemData(row).toInt();
    showValueWidgets(value->kind);
    update_output_string();
}

void value_edit::on__valueIntSpinBox_valueChanged(int number)
{
    if (!ready)
        return;
    // Stored whatever the type, even while the spin box is hidden.
    value->value = number;
    update_output_string();
}

void value_edit::on__valueStringLineEdit_textChanged(const QString& text)
{
    if (!ready)
        return;
    const int kind = form->_typeComboBox->currentData().toInt();
    if (kind == VALUE_range) {
        // A range is typed as "min-max": "10-20" sets 10 and 20, while anything that does not
        // split into exactly two parts, such as "5" or "-1-5", leaves the bounds unchanged;
        // toFloat turns an unreadable part into 0.
        const QStringList bounds = text.split(QLatin1Char('-'));
        if (bounds.size() == 2) {
            value->range_min = bounds[0].toFloat();
            value->range_max = bounds[1].toFloat();
        }
    }
    // Text is kept only for range and string kinds; for others the typed text is not stored.
    if (kind == VALUE_range || kind == VALUE_string)
        value->text = text;
    update_output_string();
}

void value_edit::on__temporaryYesRadioButton_clicked()
{
    if (!ready)
        return;
    value->temporary = true;
    update_output_string();
}

void value_edit::on__temporaryNoRadioButton_clicked()
{
    if (!ready)
        return;
    value->temporary = false;
    update_output_string();
}

void value_edit::storeCondition(int index, int row)
{
    // Row 0 ("-") stores -1 and row n stores n-1; there is no ready check because these slots are
    // connected only after the rows are filled.
    conditions[index] = row - 1;
    update_output_string();
}

void value_edit::on__comboBoxCondition1_currentIndexChanged(int row) { storeCondition(0, row); }
void value_edit::on__comboBoxCondition2_currentIndexChanged(int row) { storeCondition(1, row); }
void value_edit::on__comboBoxCondition3_currentIndexChanged(int row) { storeCondition(2, row); }
void value_edit::on__comboBoxCondition4_currentIndexChanged(int row) { storeCondition(3, row); }

}  // namespace dj

#include "moc_value_edit.cpp"
