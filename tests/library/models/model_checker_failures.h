#pragma once
// Failures that Qt's model checker (QAbstractItemModelTester in Warning
// mode, category "qt.modeltest") reports from any thread, collected while a
// CheckerFailureLog exists; other messages go on to the previous handler.
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

#include <cstring>

namespace library_models_test {

struct CheckerFailures {
    QMutex mutex;
    QStringList lines;
    QtMessageHandler previous = nullptr;
};

inline CheckerFailures& checkerFailures()
{
    static CheckerFailures failures;
    return failures;
}

inline void recordCheckerFailure(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (context.category && std::strcmp(context.category, "qt.modeltest") == 0 && type != QtDebugMsg) {
        const QMutexLocker lock(&checkerFailures().mutex);
        checkerFailures().lines.append(text);
        return;
    }
    if (checkerFailures().previous)
        checkerFailures().previous(type, context, text);
}

// Installs the collecting handler for its lifetime.
class CheckerFailureLog {
public:
    CheckerFailureLog()
    {
        {
            const QMutexLocker lock(&checkerFailures().mutex);
            checkerFailures().lines.clear();
        }
        checkerFailures().previous = qInstallMessageHandler(recordCheckerFailure);
    }
    ~CheckerFailureLog() { qInstallMessageHandler(checkerFailures().previous); }
    CheckerFailureLog(const CheckerFailureLog&) = delete;
    CheckerFailureLog& operator=(const CheckerFailureLog&) = delete;

    // The failures so far, one per line.
    QString text() const
    {
        const QMutexLocker lock(&checkerFailures().mutex);
        return checkerFailures().lines.join(QLatin1Char('\n'));
    }
};

}  // namespace library_models_test
