#pragma once
// The master effect list: the custom effects read from the master document
// ("fx.xml") and those the effects editor adds. The decks copy every master
// and follow the list through its three signals.
//
// A removed master leaves the list at once but lives as long as the list:
// receivers in other threads get the removal queued and still read its
// identity.
#include "audio/effects/config_document.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace dj::audio {

class CAudioEffectChain;

class EffectConfig : public QObject {
    Q_OBJECT
public:
    // How a master document that cannot be opened or parsed is reported: the
    // text of the user's message. The program installs one that shows a box
    // before the list is made; the default writes a warning line.
    using Report = std::function<void(QString const& text)>;
    // Installs `report` (an empty one restores the default); the previous one.
    static Report setReport(Report report);

    // Loads the masters of the document at `documentPath`.
    explicit EffectConfig(QString documentPath = QString::fromLatin1(kFxDocument), QObject* parent = nullptr);
    ~EffectConfig() override;

    // Appends `effect` (the list owns it) and announces it.
    void addEffect(CAudioEffectChain* effect);
    // Announces the removal of master `i` and takes it out of the list; an
    // index outside the list changes nothing.
    void removeEffect(int i);
    // Master `i`, null outside the list.
    CAudioEffectChain* getEffect(int i) const;
    // The index of the first master named exactly `name`, else -1.
    int getEffectIndex(QString const& name) const;
    QStringList getEffectNames() const;
    // Announces that master `i` was edited; an index outside the list changes nothing.
    void elementEdit(int i);

signals:
    void customEffectListElementAdded(dj::audio::CAudioEffectChain* effect);
    void customEffectListElementAboutToBeRemoved(dj::audio::CAudioEffectChain* effect);
    void customEffectEdit(dj::audio::CAudioEffectChain* effect);

private:
    void load();
    static void report(QString const& text);

    QString path;
    QList<CAudioEffectChain*> effects;
    // Masters removed from the list, deleted with it.
    QList<CAudioEffectChain*> removed;
    mutable QMutex mutex;
};

} // namespace dj::audio
