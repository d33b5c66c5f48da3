#pragma once
// The child process of the library's kill tests: this test executable run
// again for one child test, read until it reports where it stands, then
// killed with SIGKILL; the variant of child_process_kill.h that returns the
// reported line's fields, and one that kills a child at several lines.
#include "library/db/child_process_kill.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtTest/QTest>

#include <csignal>
#include <functional>
#include <sys/types.h>

namespace library_db_test {

// Runs the tests `filter` selects in a child with `variable` = `mode` in its
// environment, kills it once it printed a line that starts with `killAt`
// and holds "|", and returns that line split at "|" (empty when the child
// ended or stayed silent for two minutes first).
inline QStringList runChildAndKill(const char* filter, const char* variable, int mode, const QByteArray& killAt)
{
    QProcess child;
    startChild(&child, variable, QString::number(mode), QLatin1String(filter));
    QStringList fields;
    QByteArray output;
    while (fields.isEmpty() && (child.waitForReadyRead(120000) || child.bytesAvailable() > 0)) {
        output += child.readAll();
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith(killAt) && line.contains('|')) {
                fields = QString::fromUtf8(line).split(QLatin1Char('|'));
                break;
            }
        }
    }
    child.kill();  // SIGKILL
    child.waitForFinished(120000);
    return fields;
}

// Whether the process stands stopped (state "T" in /proc/<pid>/stat).
inline bool processStopped(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype name = text.lastIndexOf(')');
    return name > 0 && text.mid(name + 2, 1) == "T";
}

// One child for several kill points: runs it like runChildAndKill and, at
// each printed line whose text before "|" is one of `lines`, in that order,
// stops it with SIGSTOP and calls `atKill` with the line's fields while it
// stands still, so its files are what SIGKILL there would leave, then lets
// it go on (SIGCONT); at the last line it is killed. Returns the number of
// lines reached (fewer when the child ended or stayed silent for two
// minutes first).
inline int runChildKilledAtEach(const char* filter, const char* variable, int mode, const QList<QByteArray>& lines,
                                const std::function<void(const QStringList&)>& atKill)
{
    QProcess child;
    startChild(&child, variable, QString::number(mode), QLatin1String(filter));
    int reached = 0;
    QByteArray output;
    while (reached < lines.size() && (child.waitForReadyRead(120000) || child.bytesAvailable() > 0)) {
        output += child.readAll();
        const qsizetype end = output.lastIndexOf('\n');
        if (end < 0)
            continue;
        const QList<QByteArray> whole = output.left(end).split('\n');
        output.remove(0, end + 1);
        for (const QByteArray& line : whole) {
            if (reached == lines.size() || line.left(line.indexOf('|')) != lines[reached])
                continue;
            ++reached;
            if (reached == lines.size())
                child.kill();  // SIGKILL
            else
                ::kill(pid_t(child.processId()), SIGSTOP);
            if (!QTest::qWaitFor([&] { return reached == lines.size() || processStopped(child.processId()); },
                                 120000))
                return reached - 1;
            if (reached == lines.size())
                child.waitForFinished(120000);
            atKill(QString::fromUtf8(line).split(QLatin1Char('|')));
            if (reached < lines.size())
                ::kill(pid_t(child.processId()), SIGCONT);
        }
    }
    child.kill();
    child.waitForFinished(120000);
    return reached;
}

}  // namespace library_db_test
