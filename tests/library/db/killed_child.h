#pragma once
// The child process of the library's kill tests: this test executable run
// again for one child test, read until it reports where it stands, then
// killed with SIGKILL; the variant of child_process_kill.h that returns the
// reported line's fields.
#include "library/db/child_process_kill.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QStringList>

namespace library_db_test {

// Runs the tests `filter` selects in a child with `variable` = `mode` in its
// environment, kills it once it printed a line that starts with `killAt`
// and holds "|", and returns that line split at "|" (empty when the child
// ended or stayed silent for two minutes first).
inline QStringList runChildAndKill(const char* filter, const char* variable, int mode, const QByteArray& killAt)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), QString::number(mode));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QLatin1String(filter)});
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

}  // namespace library_db_test
