/*
 * Abstract effect interface: a QObject subclass whose every operation is pure virtual. Each
 * concrete effect supplies channel choice, activation per bank, indexed parameters with name,
 * range and default, per-row data values, restoring defaults, a type number and the sample rate.
 */
#pragma once
// The effect as the decks and the master mixer see it.
#include <QObject>
#include <QString>

namespace dj::audio {

class IAudioEffect : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~IAudioEffect() override = default;

    virtual void SetChannel(unsigned int channel) = 0;
    virtual bool ActivateEffect(bool on, int bank) = 0;
    virtual QString GetName() = 0;
    virtual int GetNumParams() = 0;
    virtual QString GetParamName(int index) = 0;
    virtual float GetParamMin(int index) = 0;
    virtual float GetParamMax(int index) = 0;
    virtual float GetParamDefault(int index) = 0;
    virtual void ModifyParam(int index, float value) = 0;
    virtual void ModifyDataValue(int row, int index, float value) = 0;
    virtual void restoreDefaults() = 0;
    virtual int EffectType() = 0;
    virtual bool SetSampleRate(int rate) = 0;
};

} // namespace dj::audio
