// The Action options of the current binding: its category, its action
// chosen from the catalogue entries that suit its control, its deck and the
// extra number some entries take (a cue, an effect, a loop length, a sample
// slot or a sequencer row). Every choice is written into the binding at once.
#include "controllers/editor/mapping_mode_rules.h"
#include "controllers/editor/mapping_mode_texts.h"
#include "controllers/editor/midi_mapping_widget.h"
#include "controllers/mapping/mapping_action.h"
#include "controllers/types/mapping_data.h"
#include "ui_MidiMappingUI.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QTextDocument>

namespace dj {

namespace {

constexpr int kSampleCategory = ACTION_CATEGORY_sample;
constexpr int kSequencerCategory = ACTION_CATEGORY_sequencer;

int categoryOf(UIActionEnum action)
{
    const int row = int(action);
    return row >= 0 && row < UIActionCount ? UIActions[size_t(row)].category : -1;
}

bool hasMultiplier(const MappingAction& entry) { return entry.channelMultiplier >= 2; }

bool entryMatches(const MappingAction& entry, const ConsoleAction& binding)
{
    return entry.action == binding.action && entry.actionValue.kind == binding.value.kind;
}

// The entry's line in the action list: its long text without markup.
QString plainText(const QString& text)
{
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// The deck a channel stands for: the deck part of a sample slot or
// sequencer row channel, the channel itself otherwise.
int deckOfChannel(int channel)
{
    if (channel >= 10000)
        return channel / 10000;
    if (channel >= 1000)
        return channel / 1000;
    return channel;
}

}  // namespace

void midi_mapping_widget::repaintTable() { table()->viewport()->update(); }

const MappingAction* midi_mapping_widget::currentEntry() const
{
    const QListWidgetItem* item = ui->_actionListWidget->currentItem();
    if (!item)
        return nullptr;
    const int index = item->data(Qt::UserRole).toInt();
    return index >= 0 && index < globalMappingActionList.size() ? &globalMappingActionList[index] : nullptr;
}

// Lists the entries of the binding's category that suit its control type;
// the row of the last one the binding matches, or -1. No handler runs.
int midi_mapping_widget::fillActionList(const ConsoleAction& binding)
{
    QListWidget* list = ui->_actionListWidget;
    const QSignalBlocker blocker(list);
    list->clear();
    const int category = categoryOf(binding.action);
    const int type = getMappingControlType(binding.control);
    int matching = -1;
    for (qsizetype index = 0; index < globalMappingActionList.size(); ++index) {
        const MappingAction& entry = globalMappingActionList[index];
        if (entry.controlType != type || categoryOf(entry.action) != category)
            continue;
        auto* item = new QListWidgetItem(plainText(entry.longText), list);
        item->setData(Qt::UserRole, int(index));
        if (entryMatches(entry, binding))
            matching = list->count() - 1;
    }
    return matching;
}

// Shows the entry's extra number for the binding: the choice whose number
// plus the base (the deck part of the channel for entries with a
// multiplier) gives the binding's slot, row or value; -1 when none does.
// No handler runs. False when the entry takes no number.
bool midi_mapping_widget::fillParameterList(const MappingAction& entry, const ConsoleAction& binding, int& matching)
{
    matching = -1;
    ui->_parameter2Label->hide();
    ui->_parameter2ComboBox->hide();
    if (entry.valueList.isEmpty()) {
        ui->_extraParamGroupBox->hide();
        return false;
    }
    ui->_parameter1Label->setText(entry.parameter1Text);
    ui->_extraParamGroupBox->show();
    double base = 0.0;
    double target = binding.value.value;
    if (hasMultiplier(entry)) {
        base = binding.channel - binding.channel % entry.channelMultiplier;
        target = binding.channel;
    }
    QComboBox* box = ui->_parameter1ComboBox;
    const QSignalBlocker blocker(box);
    box->clear();
    for (const StringValuePair& pair : entry.valueList) {
        box->addItem(pair.text, pair.value);
        if (pair.value + base == target)
            matching = box->count() - 1;
    }
    box->setCurrentIndex(matching);
    return true;
}

void midi_mapping_widget::showActionOptions(const ConsoleAction& binding)
{
    const QSignalBlocker categoryBlocker(ui->_categoryComboBox);
    const QSignalBlocker deckBlocker(ui->_deckComboBox);
    const QSignalBlocker listBlocker(ui->_actionListWidget);
    const int category = categoryOf(binding.action);
    ui->_categoryComboBox->setCurrentIndex(category < ui->_categoryComboBox->count() ? category : -1);
    const int deck = deckOfChannel(binding.channel);
    ui->_deckComboBox->setCurrentIndex(deck >= -1 && deck <= 2 ? deck + 1 : -1);
    const int matching = fillActionList(binding);
    ui->_actionListWidget->setCurrentRow(matching);
    const MappingAction* entry = currentEntry();
    if (!entry) {
        ui->_extraParamGroupBox->hide();
        return;
    }
    int parameter = -1;
    fillParameterList(*entry, binding, parameter);
}

void midi_mapping_widget::categoryChanged(int cat)
{
    ConsoleAction* binding = currentBinding();
    if (showing || !binding)
        return;
    const int oldCategory = categoryOf(binding->action);
    if (oldCategory != cat) {
        for (const UIActionRow& row : UIActions) {
            if (row.category != cat)
                continue;
            if (cat == kSampleCategory)
                binding->channel = 1001;
            else if (oldCategory == kSampleCategory)
                binding->channel = 1;
            else if (oldCategory == kSequencerCategory && binding->channel >= 10000)
                binding->channel /= 10000;  // back to the deck the row belonged to
            binding->action = UIActionEnum(row.value);
            break;
        }
    }
    repaintTable();
    const int matching = fillActionList(*binding);
    if (ui->_actionListWidget->count() > 0)
        ui->_actionListWidget->setCurrentRow(matching >= 0 ? matching : 0);
    else
        ui->_extraParamGroupBox->hide();
}

void midi_mapping_widget::actionChanged(int action)
{
    ConsoleAction* binding = currentBinding();
    if (showing || !binding || action < 0)
        return;
    const QListWidgetItem* item = ui->_actionListWidget->item(action);
    const int index = item ? item->data(Qt::UserRole).toInt() : -1;
    if (index < 0 || index >= globalMappingActionList.size())
        return;
    const MappingAction& entry = globalMappingActionList[index];
    if (!entryMatches(entry, *binding)) {
        binding->action = entry.action;
        binding->value = entry.actionValue;
    }
    repaintTable();
    if (hasMultiplier(entry))
        binding->channel = getChannelWithMultipler(binding->channel, entry.channelMultiplier);
    int parameter = -1;
    if (!fillParameterList(entry, *binding, parameter))
        return;
    if (parameter < 0) {
        const QSignalBlocker blocker(ui->_parameter1ComboBox);
        ui->_parameter1ComboBox->setCurrentIndex(0);
    }
    valueParameter1Changed(ui->_parameter1ComboBox->currentIndex());
}

void midi_mapping_widget::deckChanged(int deck)
{
    ConsoleAction* binding = currentBinding();
    const MappingAction* entry = currentEntry();
    if (showing || !binding || !entry || deck < 0)
        return;
    const int chosen = ui->_deckComboBox->itemData(deck).toInt();
    if (!hasMultiplier(*entry)) {
        binding->channel = chosen;
    } else {
        const int keep = binding->channel >= 1000 ? binding->channel % 1000 : 0;
        binding->channel = keep + entry->channelMultiplier * (chosen > 0 ? chosen : 1);
    }
    repaintTable();
}

void midi_mapping_widget::valueParameter1Changed(int action)
{
    ConsoleAction* binding = currentBinding();
    const MappingAction* entry = currentEntry();
    if (showing || !binding || !entry || action < 0)
        return;
    const double number = ui->_parameter1ComboBox->itemData(action).toDouble();
    if (hasMultiplier(*entry)) {
        binding->value.value = 0.0;
        binding->channel = int(number) + binding->channel - binding->channel % entry->channelMultiplier;
    } else {
        binding->value.value = number;
    }
    repaintTable();
}

}  // namespace dj
