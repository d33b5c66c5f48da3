#pragma once
// Other instances of the program for the two-process tests: each gets its own
// HOME and XDG folders below the test's temporary folder; instances that
// should see each other share one runtime folder.
#include "support/test_environment.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace orvane::test {

// The small helper program that stands in for another instance.
inline const QString kHelper = QStringLiteral(ORVANE_INSTANCE_HELPER);

// A runtime folder shared by the instances that should meet.
inline QString makeRuntimeFolder(const QString& name)
{
    const QString path = isolatedRoot() + QStringLiteral("/runtimes/") + name;
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The environment of an instance with the HOME `home` (created) and the
// runtime folder `runtime`.
inline QProcessEnvironment instanceEnvironment(const QString& home, const QString& runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QDir().mkpath(home);
    const auto folder = [&home](const QString& name) {
        const QString path = home + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    };
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), folder(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), folder(QStringLiteral(".local/state")));
    env.insert(QStringLiteral("TMPDIR"), folder(QStringLiteral("tmp")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// The settings file of an instance with HOME `home`.
inline QString settingsFileOf(const QString& home)
{
    return home + QStringLiteral("/Documents/ORVANE 40/config.xml");
}

// A started instance whose standard output is read line by line. Its waits
// allow a whole start of the program under the sanitizers on a loaded
// machine (3.5 s alone, past 30 s with two starts per core).
class Instance {
public:
    Instance(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(program, arguments);
    }

    ~Instance()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    static constexpr int kWaitMs = 120000;

    QProcess& process() { return m_process; }

    // Waits (serving this process's events) until the instance printed
    // `line`; false when it ended or the time ran out first.
    bool waitForLine(const QString& line, int timeoutMs = kWaitMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            readLines();
            if (m_lines.contains(line))
                return true;
            if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
                return false;
            QSignalSpy output(&m_process, &QProcess::readyReadStandardOutput);
            output.wait(int(qBound(qint64(1), deadline.remainingTime(), qint64(500))));
        }
    }

    // Waits (serving this process's events) until the instance has ended.
    bool waitForEnd(int timeoutMs = kWaitMs)
    {
        if (m_process.state() != QProcess::NotRunning) {
            QSignalSpy finished(&m_process, &QProcess::finished);
            if (!finished.wait(timeoutMs))
                return false;
        }
        readLines();
        return true;
    }

    const QStringList& lines()
    {
        readLines();
        return m_lines;
    }

    // Everything the instance wrote to standard error so far.
    QString errorOutput()
    {
        m_errors += m_process.readAllStandardError();
        return QString::fromUtf8(m_errors);
    }

    // Waits (serving this process's events) until the instance wrote `text`
    // to standard error; false when it ended or the time ran out first.
    bool waitForError(const QString& text, int timeoutMs = kWaitMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            if (errorOutput().contains(text))
                return true;
            if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
                return false;
            QSignalSpy output(&m_process, &QProcess::readyReadStandardError);
            output.wait(int(qBound(qint64(1), deadline.remainingTime(), qint64(500))));
        }
    }

private:
    void readLines()
    {
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine()).chopped(1);
    }

    QProcess m_process;
    QStringList m_lines;
    QByteArray m_errors;
};

} // namespace orvane::test
