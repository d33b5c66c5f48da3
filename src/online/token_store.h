#pragma once
// The SoundCloud access token in the desktop's secret store (the Secret
// Service: GNOME Keyring, KeePassXC, KWallet; or KWallet itself), under the
// service "ORVANE 40" and the key "SC-token". Every operation is an
// asynchronous job, so the GUI thread never waits on the bus; each ends in
// exactly one call of its answer, in the GUI thread, unless the TokenStore
// object is gone by then. Nothing ever falls back to a plain-text file:
// without a store the jobs fail and say why.
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

namespace dj::online {

class TokenStore : public QObject {
    Q_OBJECT
public:
    static const QString kService;
    static const QString kKey;

    explicit TokenStore(QObject* parent = nullptr);

    // (found, token, failure): found with the token; not found with an
    // empty failure when the store has no entry; otherwise the failure names
    // the reason (no store, locked, refused).
    using ReadAnswer = std::function<void(bool found, const QString& token, const QString& failure)>;
    // (done, failure).
    using Answer = std::function<void(bool done, const QString& failure)>;

    void read(ReadAnswer answer);
    void write(const QString& token, Answer answer);
    // A missing entry counts as removed.
    void remove(Answer answer);

    // Jobs of any store started and not yet finished.
    static int runningJobs();
    // Processes events until every job has finished or `milliseconds` have
    // passed; true when none is left.
    static bool waitForRunningJobs(int milliseconds);
};

}  // namespace dj::online
