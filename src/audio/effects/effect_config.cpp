/*
 * Holds the master list of custom effect chains, loaded from an XML document in the constructor
 * and changed later by addEffect and removeEffect. Each change emits a signal, always with the
 * list mutex released. Parse errors go to a replaceable report function kept in a process-wide
 * static with its own mutex. Removed chains are moved to a second list and deleted only in the
 * destructor.
 */
#include "audio/effects/effect_config.h"

#include "audio/effects/c_audio_effect_chain.h"

#include <QDebug>
#include <QFile>
#include <QMutexLocker>

#include <utility>

namespace dj::audio {

namespace {

QMutex& effectConfigReportMutex()
{
    // Function-local statics are built on first use, and that build is thread-safe, so the mutex
    // exists before any caller locks it.
    static QMutex m;
    return m;
}

EffectConfig::Report& installedEffectConfigReport()
{
    static EffectConfig::Report r;
    return r;
}

QString brokenDocumentText(ConfigDocumentError const& error)
{
    return QStringLiteral("The effects xml contains errors. ") + QStringLiteral("\nError: ") + error.message +
           QStringLiteral("\nLine: ") + QString::number(error.line) + QStringLiteral("\nColumn: ") +
           QString::number(error.column);
}

} // namespace

EffectConfig::Report EffectConfig::setReport(Report r)
{
    QMutexLocker lock(&effectConfigReportMutex());
    // Swaps in the new function and returns the previous one in one locked step.
    return std::exchange(installedEffectConfigReport(), std::move(r));
}

void EffectConfig::report(QString const& text)
{
    Report r;
    {
        QMutexLocker lock(&effectConfigReportMutex());
        // The copy is called after the lock is released, so a report that shows a box does not
        // hold the mutex and may itself call setReport.
        r = installedEffectConfigReport();
    }
    if (r)
        r(text);
    else
        qWarning().noquote() << text;
}

EffectConfig::EffectConfig(QString documentPath, QObject* parent)
    : QObject(parent)
    , path(std::move(documentPath))
{
    // The signals reach the decks queued, in another thread.
    static const int id = qRegisterMetaType<CAudioEffectChain*>("dj::audio::CAudioEffectChain*");
    Q_UNUSED(id);
    load();
}

EffectConfig::~EffectConfig()
{
    qDeleteAll(effects);
    qDeleteAll(removed);
}

void EffectConfig::load()
{
    registerConfigDocuments();
    // A missing document leaves the list empty and reports nothing.
    if (!QFile::exists(path))
        return;
    QDomDocument document;
    ConfigDocumentError error;
    if (!parseConfigDocument(path, document, error)) {
        report(brokenDocumentText(error));
        return;
    }
    QDomElement root = document.firstChildElement(QStringLiteral("effects"));
    if (root.isNull())
        root = document.appendChild(document.createElement(QStringLiteral("effects"))).toElement();
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // Each child of the root becomes one chain and goes through addEffect. No receiver can be
        // connected yet while the constructor runs.
        auto* effect = new CAudioEffectChain(0);
        effect->LoadConfig(node.toElement(), true);
        addEffect(effect);
    }
}

void EffectConfig::addEffect(CAudioEffectChain* effect)
{
    if (!effect)
        return;
    {
        QMutexLocker lock(&mutex);
        effects.append(effect);
    }
    // Emitting after unlocking lets a directly connected receiver call getEffect or getEffectNames
    // without locking the mutex twice.
    emit customEffectListElementAdded(effect);
}

void EffectConfig::removeEffect(int i)
{
    CAudioEffectChain* effect = getEffect(i);
    if (!effect)
        return;
    // The removal is announced first, while index i still finds the chain in the list.
    emit customEffectListElementAboutToBeRemoved(effect);
    QMutexLocker lock(&mutex);
    effects.removeOne(effect);
    // The chain is kept rather than deleted, so queued receivers can still read it; the destructor
    // frees it.
    removed.append(effect);
}

CAudioEffectChain* EffectConfig::getEffect(int i) const
{
    QMutexLocker lock(&mutex);
    return i >= 0 && i < effects.size() ? effects.at(i) : nullptr;
}

int EffectConfig::getEffectIndex(QString const& name) const
{
    // Works on a locked copy of the names and returns the first exact match.
    const QStringList names = getEffectNames();
    return int(names.indexOf(name));
}

QStringList EffectConfig::getEffectNames() const
{
    QMutexLocker lock(&mutex);
    QStringList names;
    names.reserve(effects.size());
    for (CAudioEffectChain* effect : effects)
        names.append(effect->GetName());
    return names;
}

void EffectConfig::elementEdit(int i)
{
    if (CAudioEffectChain* effect = getEffect(i))
        emit customEffectEdit(effect);
}

} // namespace dj::audio

#include "moc_effect_config.cpp"
