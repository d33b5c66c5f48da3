#pragma once
// The analysis tools run as processes, and what orvane-analyse --beats prints
// per file (the library's stored answer: tempo, key, time signature,
// loudness and every beat) read back, and a track every tool finds something in.
#include "platform/sound/file_fixtures.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace orvane::test::tools {

// Clicks at 120 beats per minute over a quiet chirp (44.1 kHz, two channels):
// every tool finds something in it (beats, a key, a waveform).
inline std::int16_t clickSample(std::int64_t frame, int channel)
{
    const std::int64_t inBeat = frame % 22050;
    const double click =
        inBeat < 600 ? std::sin(2 * M_PI * 1000.0 * double(inBeat) / 44100.0) * (1.0 - inBeat / 600.0) : 0.0;
    return std::int16_t(std::lrint(click * 24000.0) + orvane::test::sound::chirpSample(frame, channel) / 4);
}

struct ProgramRun {
    int code = -1;
    QString out;
    QString err;
};

// Runs the program to its end (ten minutes at most unless told); code -2
// when it crashed.
inline ProgramRun runTool(const QString& program, const QStringList& arguments, int timeoutMs = 600000)
{
    QProcess process;
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("<did not end>");
        return run;
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// One file's answer as a program printed it.
struct Answer {
    double bpm = -1.0;
    int key = -1;
    int timeSignature = -1;
    double loudness = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> beats;
};

// The "beat<TAB>seconds" lines of a program's output.
inline std::vector<double> beatLines(const QString& text)
{
    std::vector<double> beats;
    static const QRegularExpression line(QStringLiteral("^beat\\t([0-9.]+)$"), QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(text); it.hasNext();)
        beats.push_back(it.next().captured(1).toDouble());
    return beats;
}

// orvane-analyse --beats: per file its path, the summary line and its beats.
inline std::map<std::string, Answer> storedAnswers(const QString& out)
{
    std::map<std::string, Answer> answers;
    static const QRegularExpression summary(
        QStringLiteral("^(/[^\\n]+)\\n  Bpm (\\S+)  Key (-?\\d+) .*time signature (-?\\d+)  grid offset \\S+  "
                       "loudness (\\S+) "),
        QRegularExpression::MultilineOption);
    const QStringList blocks = out.split(QRegularExpression(QStringLiteral("\\n(?=/)")));
    for (const QString& block : blocks) {
        const QRegularExpressionMatch m = summary.match(block);
        if (!m.hasMatch())
            continue;
        Answer& a = answers[m.captured(1).toStdString()];
        a.bpm = m.captured(2).toDouble();
        a.key = m.captured(3).toInt();
        a.timeSignature = m.captured(4).toInt();
        a.loudness = m.captured(5).toDouble();
        a.beats = beatLines(block);
    }
    return answers;
}

} // namespace orvane::test::tools
