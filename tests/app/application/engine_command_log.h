#pragma once
// The commands of chosen actions that reach the engine's command entry,
// gathered in the engine thread from the log's making to its end.
#include "audio/engine/engine_controller.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <mutex>
#include <vector>

namespace orvane::test::controller {

struct Command {
    dj::UIActionEnum action;
    int channel;
    double value;
    QString text;
};

class CommandLog {
public:
    explicit CommandLog(std::initializer_list<dj::UIActionEnum> actions)
        : m_engine(dj::audio::BassControl::instance()), m_actions(actions)
    {
        inEngine([this] {
            m_engine->setCommandProbe([this](dj::audio::CommandFamily, dj::UIActionEnum action, int channel,
                                           dj::audio::BassStream*, const dj::control_value& value) {
                if (!m_actions.contains(action))
                    return;
                std::lock_guard lock(m_mutex);
                m_commands.push_back({action, channel, value.value, value.text});
            });
        });
    }
    // Takes the probe out of an engine that still runs.
    ~CommandLog()
    {
        if (m_engine)
            inEngine([this] { m_engine->setCommandProbe({}); });
    }
    CommandLog(const CommandLog&) = delete;
    CommandLog& operator=(const CommandLog&) = delete;

    // The commands of one action so far.
    std::vector<Command> commands(dj::UIActionEnum action) const
    {
        std::lock_guard lock(m_mutex);
        std::vector<Command> of;
        for (const Command& command : m_commands) {
            if (command.action == action)
                of.push_back(command);
        }
        return of;
    }
    int count(dj::UIActionEnum action) const { return int(commands(action).size()); }

private:
    void inEngine(const std::function<void()>& f)
    {
        EXPECT_TRUE(QMetaObject::invokeMethod(m_engine.data(), f, Qt::BlockingQueuedConnection));
    }

    QPointer<dj::audio::BassControl> m_engine;
    QList<dj::UIActionEnum> m_actions;
    mutable std::mutex m_mutex;
    std::vector<Command> m_commands;
};

}  // namespace orvane::test::controller
