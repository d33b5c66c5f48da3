#pragma once
// Kill tests of the library: this test executable run again as a child
// process that writes until the parent kills it with SIGKILL, at a line the
// child reported or where a hook stopped it.
#include "library/db/library_db_test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>

#include <cstdio>
#include <unistd.h>

namespace library_db_test {

// In the child: reports "STOPPED-AT <step>|<main database file>" and waits
// to be killed.
[[noreturn]] inline void stopAndWaitForKill(const char* step)
{
    std::printf("\nSTOPPED-AT %s|%s\n", step, qPrintable(mainFile()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

// Starts this executable for the tests of `filter`, with `variable` set to
// `value` in its environment and its errors on ours.
inline void startChild(QProcess* child, const char* variable, const QString& value, const QString& filter)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), value);
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
}

struct KilledChild {
    QString file;   // its main database
    QString where;  // the reported line up to "|"
};

// Runs the tests of `filter` in a child with `variable` set to `value` and
// kills it once it printed a line starting with `killAt` and holding "|"
// followed by its main database file.
inline KilledChild runChildAndKill(const char* variable, const QString& value, const QString& filter,
                                   const QByteArray& killAt)
{
    QProcess child;
    startChild(&child, variable, value, filter);
    KilledChild end;
    QByteArray output;
    while (end.file.isEmpty() && (child.waitForReadyRead(120000) || child.bytesAvailable() > 0)) {
        output += child.readAll();
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith(killAt) && line.contains('|')) {
                end.where = QString::fromUtf8(line.left(line.indexOf('|')));
                end.file = QString::fromUtf8(line.mid(line.indexOf('|') + 1));
                break;
            }
        }
    }
    child.kill();  // SIGKILL
    child.waitForFinished(120000);
    return end;
}

// Removes the temporary folder of a child (the folder above its HOME), given
// its main database file.
inline void removeChildFolderOf(const QString& childMainFile)
{
    const int home = int(childMainFile.indexOf(QStringLiteral("/home/")));
    if (home > 0 && childMainFile.left(home).contains(QStringLiteral("orvane-test-")))
        QDir(childMainFile.left(home)).removeRecursively();
}

}  // namespace library_db_test
