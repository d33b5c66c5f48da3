#pragma once
// Which on/off outputs (LEDs) of a console an engine property reaches, as
// three tables of rows: property, the binding actions it concerns, and the
// rule that gives such a binding on, off or nothing for the property's
// payload. The output device walks the rows in three stages:
//   - same channel: only bindings on the property's channel;
//   - deck or sampler: bindings on the property's channel, and the sampler
//     bindings, which carry their deck in the channel (deck x 1000);
//   - any channel: every binding of the console.
// A property with no row in a stage, or a binding whose action a row does not
// name, gets nothing from that stage.
#include "app/vocabulary/vocabulary.h"
#include "audio/engine/types/audio_enum.h"
#include "controllers/types/console_action.h"

#include <QtCore/QVariant>

#include <cstdint>
#include <span>

namespace dj::midi {

enum class LedOutput : std::uint8_t { nothing, on, off };

// What a binding's LED becomes for a property of `channel` with `payload`.
using LedRule = LedOutput (*)(const dj::ConsoleAction& binding, int channel, const QVariant& payload);

struct LedRow {
    dj::AUDIOEnum property;
    std::span<const dj::UIActionEnum> actions;  // empty: every action
    LedRule rule;

    bool names(dj::UIActionEnum action) const;
};

enum class LedStage : std::uint8_t { sameChannel, deckOrSampler, anyChannel };
inline constexpr LedStage ledStages[] = {LedStage::sameChannel, LedStage::deckOrSampler, LedStage::anyChannel};

// Every row of a stage, in table order (the rows of one property together).
std::span<const LedRow> ledRows(LedStage stage);
// The rows of `property` in a stage; empty for a property without rows.
std::span<const LedRow> ledRows(LedStage stage, dj::AUDIOEnum property);

// The sampler actions, which the deck-or-sampler stage reaches on any channel.
bool isSamplerLedAction(dj::UIActionEnum action);

// Whether a stage looks at a binding on `bindingChannel` for a property of
// `propertyChannel`.
bool ledStageReaches(LedStage stage, const dj::ConsoleAction& binding, int propertyChannel);

// The panel expression of a show_panel binding ("a;b^c": the names before
// the first '^', separated by ';', each trimmed; empty names kept) all among
// the visible panel names.
bool panelExpressionVisible(const QString& expression, const QStringList& visible);

}  // namespace dj::midi
