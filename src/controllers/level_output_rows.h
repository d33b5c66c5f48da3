#pragma once
// Which level outputs (rings round knobs and faders, 0..127) an engine
// property drives: rows of property, the binding action (or a run of
// actions), and the rule that gives the binding's UI position (0..32766) from
// the payload, or nothing. Most rows reach only bindings on the property's
// channel; the sampler volume row reaches the sampler bindings of any channel
// and matches them through their deck (channel / 1000) and slot (channel
// modulo 1000).
#include "app/vocabulary/vocabulary.h"
#include "audio/engine/types/audio_enum.h"
#include "controllers/types/console_action.h"

#include <QtCore/QVariant>

#include <optional>
#include <span>

namespace dj::midi {

// The UI position a binding shows for a property of `channel` with `payload`.
using LevelRule = std::optional<double> (*)(const dj::ConsoleAction& binding, int channel, const QVariant& payload);

struct LevelRow {
    dj::AUDIOEnum property;
    dj::UIActionEnum firstAction;
    dj::UIActionEnum lastAction;  // the row names firstAction to lastAction
    bool anyChannel;              // not only bindings on the property's channel
    LevelRule rule;

    bool names(dj::UIActionEnum action) const { return action >= firstAction && action <= lastAction; }
    bool reaches(const dj::ConsoleAction& binding, int channel) const
    {
        return names(binding.action) && (anyChannel || binding.channel == channel);
    }
};

// Every row, in table order.
std::span<const LevelRow> levelRows();
// The row of `property`, null when it has none.
const LevelRow* levelRow(dj::AUDIOEnum property);

}  // namespace dj::midi
