/*
 * Turns the text of a picture list into ListedPicture entries. readPictureList loads the file as
 * UTF-8 and hands the text to expandPictureList, which skips blank and '#' lines. Each other line
 * goes through parseLine, which reads the drawing, resource, size and name=values fields, and then
 * through expandLine, which makes one picture per combination of values and fills every {name} in
 * the resource through substituteVariables. A resource may appear only once in the whole list, and
 * the first fault stops the run with an error naming the list and the line.
 */
#include "picture_list.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace dj::pictures::maker {

namespace {

// Values keep their written order, which sets the order of the expanded pictures.
struct Variable {
    QString name;
    QStringList values;
};

// Built once on first use and shared by every substitution. Only a brace-enclosed identifier
// counts, so text such as {1x} stays as written.
const QRegularExpression& placeholderPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    return pattern;
}

// "01..29" keeps the width of its first bound when that bound has a leading zero.
bool rangeValues(const QString& text, QStringList& values)
{
    static const QRegularExpression range(QStringLiteral("^(\\d+)\\.\\.(\\d+)$"));
    const QRegularExpressionMatch match = range.match(text);
    if (!match.hasMatch())
        return false;
    const QString first = match.captured(1);
    bool firstOk = false;
    bool lastOk = false;
    const qlonglong from = first.toLongLong(&firstOk);
    const qlonglong to = match.captured(2).toLongLong(&lastOk);
    // The function still returns true, so the caller does not fall back to a comma list. With no
    // values added, expandLine reports the line as expanding to nothing. A reversed range such as
    // 9..3 passes this test and also adds nothing.
    if (!firstOk || !lastOk || to - from > 100000)
        return true;  // unreadable or absurd: no values, reported as an empty expansion
    // For example, "01..03" gives width 2 and the values "01", "02", "03", while "8..10" gives
    // width 0 and "8", "9", "10". The width is only a minimum, so "01..100" ends with "100".
    const int width = first.size() > 1 && first.startsWith(QLatin1Char('0')) ? int(first.size()) : 0;
    for (qlonglong v = from; v <= to; ++v)
        values.append(QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')));
    return true;
}

bool parseVariable(const QString& field, Variable& variable, QString& problem)
{
    static const QRegularExpression assignment(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)=(.*)$"));
    const QRegularExpressionMatch match = assignment.match(field);
    if (!match.hasMatch()) {
        problem = QStringLiteral("expected name=value, not \"%1\"").arg(field);
        return false;
    }
    variable.name = match.captured(1);
    const QString value = match.captured(2);
    // A field that is not a digits..digits range is read as a comma list with empty items dropped,
    // so "a=" or "a=,," has no values.
    if (!rangeValues(value, variable.values))
        variable.values = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return true;
}

bool parseLine(const QString& line, ListedPicture& base, QList<Variable>& variables, QString& problem)
{
    const QStringList fields = line.split(QRegularExpression(QStringLiteral("\\s+")));
    bool wide = false;
    bool high = false;
    if (fields.size() >= 4) {
        base.drawing = fields[0];
        base.resource = fields[1];
        base.width = fields[2].toInt(&wide);
        base.height = fields[3].toInt(&high);
    }
    if (!wide || !high || base.width <= 0 || base.height <= 0) {
        problem = QStringLiteral("expected <drawing> <resource> <width> <height> [name=values ...]");
        return false;
    }
    for (qsizetype i = 4; i < fields.size(); ++i) {
        Variable variable;
        if (!parseVariable(fields[i], variable, problem))
            return false;
        for (const Variable& earlier : variables) {
            if (earlier.name == variable.name) {
                problem = QStringLiteral("variable %1 given twice").arg(variable.name);
                return false;
            }
        }
        variables.append(variable);
    }
    return true;
}

// One picture per combination of values, the first variable varying slowest.
bool expandLine(const ListedPicture& base, const QList<Variable>& variables, QList<ListedPicture>& out,
                QString& problem)
{
    // This is the product of the value counts: a={x,y} and b={1,2,3} give 6. Any variable with no
    // values makes it 0.
    qsizetype combinations = 1;
    for (const Variable& variable : variables)
        combinations *= variable.values.size();
    if (combinations == 0) {
        problem = QStringLiteral("the line expands to no picture");
        return false;
    }
    for (qsizetype n = 0; n < combinations; ++n) {
        ListedPicture picture = base;
        // Reads n as a mixed-radix number with the last variable as the lowest digit, prepending
        // so the values stay in variable order. With a={x,y}, b={1,2,3} and n=4, b takes 4%3=1,
        // which is "2", leaving rest 1; then a takes 1%2=1, which is "y".
        qsizetype rest = n;
        for (qsizetype v = variables.size() - 1; v >= 0; --v) {
            const QStringList& values = variables[v].values;
            picture.values.prepend({variables[v].name, values[rest % values.size()]});
            rest /= values.size();
        }
        const QString unknown = substituteVariables(picture.resource, picture.values);
        if (!unknown.isEmpty()) {
            problem = QStringLiteral("unknown variable {%1} in the resource path").arg(unknown);
            return false;
        }
        out.append(picture);
    }
    return true;
}

}  // namespace

// Builds the result from the text between placeholders and their values, and assigns it to text
// only once every placeholder has a value, so an unknown name leaves text untouched. If a name
// appears twice in values, the later pair wins. For example, "deck_{n}.png" with n="2" becomes
// "deck_2.png".
QString substituteVariables(QString& text, const QList<std::pair<QString, QString>>& values)
{
    QString result;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = placeholderPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        const QString* value = nullptr;
        for (const auto& [key, v] : values) {
            if (key == name)
                value = &v;
        }
        if (value == nullptr)
            return name;
        result += QStringView(text).mid(from, match.capturedStart() - from);
        result += *value;
        from = match.capturedEnd();
    }
    result += QStringView(text).mid(from);
    text = result;
    return {};
}

bool expandPictureList(const QString& text, const QString& name, QList<ListedPicture>& pictures, QString& error)
{
    // Maps each resource to the line that first produced it. A line can clash with itself: if it
    // has variables but no {name} in its resource, it yields the same resource twice and fails at
    // its own line.
    QHash<QString, int> firstLine;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i) + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        ListedPicture base;
        base.line = number;
        QList<Variable> variables;
        QList<ListedPicture> expanded;
        QString problem;
        if (!parseLine(line, base, variables, problem) || !expandLine(base, variables, expanded, problem)) {
            error = QStringLiteral("%1:%2: %3").arg(name).arg(number).arg(problem);
            // Pictures from earlier lines stay appended to pictures when a later line fails.
            return false;
        }
        for (const ListedPicture& picture : expanded) {
            const auto earlier = firstLine.constFind(picture.resource);
            if (earlier != firstLine.cend()) {
                error = QStringLiteral("%1:%2: %3 is listed twice (first at line %4)")
                            .arg(name)
                            .arg(number)
                            .arg(picture.resource)
                            .arg(*earlier);
                return false;
            }
            firstLine.insert(picture.resource, number);
            pictures.append(picture);
        }
    }
    return true;
}

bool readPictureList(const QString& path, QList<ListedPicture>& pictures, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    return expandPictureList(QString::fromUtf8(file.readAll()), path, pictures, error);
}

}  // namespace dj::pictures::maker
