#pragma once
// The automix walk over the track list of one track table: which track comes
// first and which comes next. Positions are paths: the position of the walk is
// the first entry of the list equal to the current path.
//
// Threads: the engine thread steps and reads the walk while the GUI thread
// reloads the list or moves the current path; every field is read and written
// under the walker's own mutex.
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace dj::dbase {

class AutoMixManager : public QObject {
    Q_OBJECT
public:
    // The absolute paths of the track records listed under a table key, in
    // table order (empty for an unknown key).
    using ListSource = std::function<QStringList(int key)>;

    // The embedded walker: no key, no paths.
    explicit AutoMixManager(ListSource source, QObject* parent = nullptr);
    // A walker over the paths of existing files listed under the key; the
    // current and previous path are the first of them.
    AutoMixManager(int key, ListSource source, QObject* parent = nullptr);

    // One step of the walk; returns the new current path ("" past the end
    // without repeat).
    QString SetNextTrack();
    // The current path steps back to the one before the last step.
    void ContinueAutoMix();
    // Reloads the list under the walker's key; files are not tested.
    void UpdateTracks();
    // Takes the key, list and positions of another walker; repeat, fade
    // duration and mode stay.
    void adoptWalk(const AutoMixManager& other);

    bool hasKey(int key) const;
    std::optional<int> key() const;
    int count() const;
    int currentIndex() const;
    QString currentPath() const;
    QString nextPath() const;
    QString previousPath() const;
    // With the walker's key: the current path becomes `path` (true); else false.
    bool setCurrentPathFor(int key, const QString& path);
    bool repeat() const;
    void setRepeat(bool repeat);
    int fadeDuration() const;
    void setFadeDuration(int seconds);
    int automixMode() const;

private:
    ListSource m_source;
    mutable QMutex m_mutex;
    bool m_repeat = false;
    int m_fadeDuration = 4;
    int m_automixMode = 0;
    QString m_currentPath;
    QString m_nextPath;
    QString m_previousPath;
    QStringList m_paths;
    std::optional<int> m_key;
};

} // namespace dj::dbase
