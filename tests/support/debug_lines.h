#pragma once
// Collects the debug lines (qDebug and friends) written while an instance
// lives, in place of printing them; one instance at a time.
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

namespace orvane::test {

class DebugLines {
public:
    DebugLines()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(&DebugLines::record);
    }
    ~DebugLines() { qInstallMessageHandler(m_previous); }
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;

    // The lines collected so far (by the living instance, or the last one).
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; }
    QtMessageHandler m_previous = nullptr;
};

}  // namespace orvane::test
