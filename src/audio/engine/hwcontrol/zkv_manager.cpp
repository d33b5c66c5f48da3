/*
 * Lazily creates one parentless manager, initialises its hardware-control client in Init(), and
 * relays the client's channel-change signal as its own. Both queries answer -1 until Init() has
 * succeeded.
 */
#include "audio/engine/hwcontrol/zkv_manager.h"

#include <QtCore/QDebug>

namespace dj::audio {

ZKVManager* ZKVManager::s_instance = nullptr;

ZKVManager::ZKVManager(QObject* parent) : QObject(parent) {}

ZKVManager* ZKVManager::instance()
{
    if (!s_instance)
        s_instance = new ZKVManager(nullptr);
    return s_instance;
}

void ZKVManager::Init()
{
    // The client's init() reports success with any nonzero value.
    m_initialised = m_client.init() != 0;
    // UniqueConnection keeps a repeated Init() from relaying each change twice.
    connect(&m_client, &MacZKVControl::midi_channel_changed, this, &ZKVManager::midi_channel_changed,
            Qt::UniqueConnection);
    qDebug() << (m_initialised ? "ZKVManager initialized" : "ZKVManager could not be initialized");
}

int ZKVManager::GetDeviceInstanceFromCoreMIDIId(void* endpoint)
{
    return m_initialised ? m_client.GetDeviceInstanceFromCoreMIDIId(endpoint) : -1;
}

int ZKVManager::GetMidiOutChannel(int instance) { return m_initialised ? m_client.GetMidiOutChannel(instance) : -1; }

}  // namespace dj::audio

#include "moc_zkv_manager.cpp"
