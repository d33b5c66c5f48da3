/*
 * Turns a binding's channel, control and action into the short texts shown in the mapping editor's
 * binding table. mappingDeckText splits a compound channel number and passes the deck part to
 * getChannelName. mappingControlText reads the status byte and first data byte from the control's
 * first message. mappingCategoryText and mappingActionText index the UIActions table;
 * mappingActionText first searches globalMappingActionList for an entry whose action, value kind
 * and control type (from getMappingControlType) all match. Each table index is range-checked
 * first, and an out-of-range value yields an empty string.
 */
#include "controllers/editor/mapping_mode_texts.h"

#include "app/vocabulary/vocabulary.h"
#include "controllers/mapping/mapping_action.h"

namespace dj {

QString getChannelName(int channel)
{
    switch (channel) {
    case 0:
        return QStringLiteral("default");
    case -1:
        return QStringLiteral("active");
    case 1:
    case 2:
        return QString::number(channel);
    default:
        return QString();
    }
}

int getMappingControlType(const ConsoleControl& control)
{
    if (control.inputs.isEmpty())
        return MAPPING_CONTROL_output;
    const InputConsoleMessage& input = control.inputs.first();
    // Only the first input decides the type, so a control whose later inputs differ still counts
    // by its first.
    if (input.type == CONSOLE_MESSAGE_interval || input.type == CONSOLE_MESSAGE_pad_interval)
        return input.incremental ? MAPPING_CONTROL_encoder : MAPPING_CONTROL_knob;
    return MAPPING_CONTROL_button;
}

QString mappingDeckText(int channel)
{
    // Tested before the 1000 case so that a sequencer row channel such as 20005 gives 20005 /
    // 10000 = 2, shown as "2" with the row dropped; testing 1000 first would give 20 and an empty
    // name.
    if (channel >= 10000)
        return getChannelName(channel / 10000);
    // For example 1003 gives "1 (sample 3)"; a deck part other than 1 or 2 gives only " (sample
    // n)", since getChannelName returns an empty string for it.
    if (channel >= 1000)
        return getChannelName(channel / 1000) + QStringLiteral(" (sample ") + QString::number(channel % 1000) +
               QStringLiteral(")");
    return getChannelName(channel);
}

namespace {

// Names the message kind from the status byte's high nibble: 8 and 9 (note off and note on) both
// give " Note", and an unlisted nibble is shown in lowercase hexadecimal, so 15 gives " f".
QString messageKindName(int nibble)
{
    switch (nibble) {
    case 8:
    case 9:
        return QStringLiteral(" Note");
    case 10:
        return QStringLiteral(" Aftertouch");
    case 11:
        return QStringLiteral(" Control");
    case 12:
        return QStringLiteral(" Program");
    case 13:
        return QStringLiteral(" Channel Pressure");
    case 14:
        return QStringLiteral(" PitchBend");
    default:
        return u' ' + QString::number(nibble, 16);
    }
}

}  // namespace

QString mappingControlText(const ConsoleControl& control)
{
    const ConsoleMessage* message = nullptr;
    if (!control.inputs.isEmpty())
        message = &control.inputs.first();
    else if (!control.outputs.isEmpty())
        message = &control.outputs.first();
    if (!message)
        return QString();
    // The status byte sits in the lowest byte and the first data byte in the next one. For 0x3C90,
    // status 0x90 gives nibble 9 (" Note") and data 0x3C gives "3c", so the cell reads "Chan 1
    // Note 3c".
    const unsigned int wire = message->midiMessage.getValue();
    const int status = int(wire & 0xFFu);
    const int firstData = int((wire >> 8) & 0xFFu);
    return QStringLiteral("Chan 1") + messageKindName(status >> 4) + u' ' + QString::number(firstData, 16);
}

QString mappingCategoryText(const ConsoleAction& binding)
{
    const int action = int(binding.action);
    // A cast action outside the table yields an empty cell rather than an out-of-range read; the
    // category index is checked the same way below.
    if (action < 0 || action >= UIActionCount)
        return QString();
    const int category = UIActions[size_t(action)].category;
    if (category < 0 || category >= UIActionCategoryCount)
        return QString();
    return QString::fromLatin1(UIActionCategories[size_t(category)].name);
}

QString mappingActionText(const ConsoleAction& binding)
{
    const int type = getMappingControlType(binding.control);
    // The first entry that matches ends the search, even when its long text is empty, so any later
    // entry with the same key is never consulted and the action's description is used instead.
    for (const MappingAction& entry : globalMappingActionList) {
        if (entry.action == binding.action && entry.actionValue.kind == binding.value.kind &&
            entry.controlType == type) {
            if (!entry.longText.isEmpty())
                return entry.longText;
            break;
        }
    }
    const int action = int(binding.action);
    if (action < 0 || action >= UIActionCount)
        return QString();
    return QString::fromUtf8(UIActions[size_t(action)].description);
}

}  // namespace dj
