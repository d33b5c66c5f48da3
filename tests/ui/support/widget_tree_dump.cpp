/*
 * Turns a live Qt widget tree into text lines and compares them with a hand-written fixture.
 * TreeDump walks depth first from the root. Each named widget gives one line, followed by its
 * named layout with that layout's items, then its named direct child widgets that the layout does
 * not hold. readTreeFixture drops blank and "#" lines. treeDifference aligns the two lists with a
 * longest-common-subsequence table built from the ends. treeMatchesFixture joins both into a gtest
 * assertion whose failure message is the difference report.
 */
#include "ui/support/widget_tree_dump.h"

#include <QtCore/QFile>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QWidget>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

namespace orvane::test::views {

namespace {

QString demangled(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the unique_ptr frees it with std::free.
    // When demangling fails, status is nonzero or the pointer is null, and the mangled name is
    // printed instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? QString::fromLatin1(name.get()) : QString::fromLatin1(type.name());
}

QString policyName(QSizePolicy::Policy policy)
{
    switch (policy) {
    case QSizePolicy::Fixed: return QStringLiteral("Fixed");
    case QSizePolicy::Minimum: return QStringLiteral("Minimum");
    case QSizePolicy::Maximum: return QStringLiteral("Maximum");
    case QSizePolicy::Preferred: return QStringLiteral("Preferred");
    case QSizePolicy::Expanding: return QStringLiteral("Expanding");
    case QSizePolicy::MinimumExpanding: return QStringLiteral("MinimumExpanding");
    case QSizePolicy::Ignored: return QStringLiteral("Ignored");
    }
    // A value outside the listed enumerators prints as its number; the frame shape and shadow
    // names below fall back the same way.
    return QString::number(int(policy));
}

QString policyText(const QSizePolicy& policy)
{
    return policyName(policy.horizontalPolicy()) + QLatin1Char('/') + policyName(policy.verticalPolicy());
}

QString sizeText(QSize size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

QString frameShapeName(QFrame::Shape shape)
{
    switch (shape) {
    case QFrame::NoFrame: return QStringLiteral("NoFrame");
    case QFrame::Box: return QStringLiteral("Box");
    case QFrame::Panel: return QStringLiteral("Panel");
    case QFrame::WinPanel: return QStringLiteral("WinPanel");
    case QFrame::HLine: return QStringLiteral("HLine");
    case QFrame::VLine: return QStringLiteral("VLine");
    case QFrame::StyledPanel: return QStringLiteral("StyledPanel");
    }
    return QString::number(int(shape));
}

QString frameShadowName(QFrame::Shadow shadow)
{
    switch (shadow) {
    case QFrame::Plain: return QStringLiteral("Plain");
    case QFrame::Raised: return QStringLiteral("Raised");
    case QFrame::Sunken: return QStringLiteral("Sunken");
    }
    return QString::number(int(shadow));
}

QString escaped(QString text)
{
    // Backslashes are doubled first; doing it later would also double the backslashes added for
    // quotes and line breaks. For example, a"b becomes a\"b.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

QString nameOf(const QObject* object)
{
    // Both a null object (the root's missing parent) and an unnamed one print as "-".
    return object && !object->objectName().isEmpty() ? object->objectName() : QStringLiteral("-");
}

// True when `layout` or a layout nested in it holds `widget`.
bool holds(const QLayout* layout, const QWidget* widget)
{
    // Walks nested layouts recursively. Spacer items have neither a widget nor a layout, so they
    // never match.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget)
            return true;
        if (item->layout() && holds(item->layout(), widget))
            return true;
    }
    return false;
}

class TreeDump {
public:
    explicit TreeDump(const QWidget* root) : m_root(root) {}

    // Appends to m_lines, so each TreeDump is used once; dumpWidgetTree builds a fresh one per
    // call.
    QStringList lines()
    {
        widget(m_root, QString());
        return m_lines;
    }

private:
    // Decides whether geometry is left out. It is true for a QMainWindow's central widget or its
    // first direct status bar, or when the parent's layout is named and holds the widget at any
    // depth. A widget in an unnamed layout counts as not laid out and prints its geometry.
    bool laidOut(const QWidget* widget) const
    {
        const QWidget* parent = widget->parentWidget();
        if (!parent)
            return false;
        if (const auto* window = qobject_cast<const QMainWindow*>(parent)) {
            if (window->centralWidget() == widget ||
                window->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly) == widget)
                return true;
        }
        return parent->layout() && !parent->layout()->objectName().isEmpty() && holds(parent->layout(), widget);
    }

    void widget(const QWidget* w, const QString& place)
    {
        // typeid on the dereferenced QWidget gives the dynamic type, so a subclass prints its own
        // demangled name rather than "QWidget".
        QString line =
            QStringLiteral("widget %1 %2 parent=%3").arg(nameOf(w), demangled(typeid(*w)), nameOf(w->parentWidget()));
        if (!place.isEmpty())
            line += QStringLiteral(" layout=") + place;
        line += QStringLiteral(" min=%1 max=%2 policy=%3")
                    .arg(sizeText(w->minimumSize()), sizeText(w->maximumSize()), policyText(w->sizePolicy()));
        // The root prints only its size. Every other widget prints its geometry only when no
        // listed layout places it.
        if (w == m_root) {
            line += QStringLiteral(" size=") + sizeText(w->size());
        } else if (!laidOut(w)) {
            const QRect g = w->geometry();
            line += QStringLiteral(" geometry=%1,%2,%3").arg(g.x()).arg(g.y()).arg(sizeText(g.size()));
        }
        // The type must match exactly, so QFrame subclasses such as QLabel get no frame field.
        if (typeid(*w) == typeid(QFrame)) {
            const auto* frame = static_cast<const QFrame*>(w);
            line += QStringLiteral(" frame=%1/%2")
                        .arg(frameShapeName(frame->frameShape()), frameShadowName(frame->frameShadow()));
        }
        if (!w->styleSheet().isEmpty())
            line += QStringLiteral(" style=\"%1\"").arg(escaped(w->styleSheet()));
        m_lines << line;

        // A main window's own layout is Qt's; its central widget and status
        // bar are listed as its children.
        QLayout* own = qobject_cast<const QMainWindow*>(w) ? nullptr : w->layout();
        // An unnamed own layout is not listed. Its widgets then fall through to the child loop
        // below and are listed as unplaced children, with geometry.
        if (own && !own->objectName().isEmpty())
            layout(own, nameOf(w));
        for (const QObject* child : w->children()) {
            const auto* c = qobject_cast<const QWidget*>(child);
            // Skips top-level windows parented here and unnamed widgets; a skipped widget's
            // subtree is never visited.
            if (!c || c->isWindow() || c->objectName().isEmpty())
                continue;
            // Children held by the named layout were already listed from layout(), so they are
            // skipped here to avoid listing them twice.
            if (own && !own->objectName().isEmpty() && holds(own, c))
                continue;
            widget(c, QString());
        }
    }

    void layout(const QLayout* l, const QString& place)
    {
        QStringList stretches;
        const auto* box = qobject_cast<const QBoxLayout*>(l);
        for (int i = 0; i < l->count(); ++i)
            stretches << QString::number(box ? box->stretch(i) : 0);
        const QMargins m = l->contentsMargins();
        m_lines << QStringLiteral("layout %1 %2 in=%3 spacing=%4 margins=%5,%6,%7,%8 stretch=%9")
                       .arg(nameOf(l), demangled(typeid(*l)), place)
                       .arg(l->spacing())
                       .arg(m.left())
                       .arg(m.top())
                       .arg(m.right())
                       .arg(m.bottom())
                       .arg(stretches.join(QLatin1Char(',')));
        for (int i = 0; i < l->count(); ++i) {
            QLayoutItem* item = l->itemAt(i);
            // The place text is layout name and index; for example, the third item of layout
            // "buttons" is "buttons:2".
            const QString at = QStringLiteral("%1:%2").arg(nameOf(l)).arg(i);
            // Unnamed items are skipped, but the index keeps counting, so the printed indices are
            // the layout's real positions.
            if (item->widget()) {
                if (!item->widget()->objectName().isEmpty())
                    widget(item->widget(), at);
            } else if (item->layout()) {
                if (!item->layout()->objectName().isEmpty())
                    layout(item->layout(), at);
            } else if (QSpacerItem* spacer = item->spacerItem()) {
                // Spacers have no name and are always listed.
                m_lines << QStringLiteral("spacer in=%1 size=%2 policy=%3")
                               .arg(at, sizeText(spacer->sizeHint()), policyText(spacer->sizePolicy()));
            }
        }
    }

    const QWidget* m_root;
    QStringList m_lines;
};

// The longest common subsequence table of the two lists, from the ends.
std::vector<std::vector<int>> commonTails(const QStringList& a, const QStringList& b)
{
    // table[i][j] is the common-subsequence length of a[i..] and b[j..]; the extra zero row and
    // column stand for the empty tails. For example, a = [x, y] and b = [y] give table[0][0] = 1.
    std::vector<std::vector<int>> table(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (qsizetype i = a.size() - 1; i >= 0; --i) {
        for (qsizetype j = b.size() - 1; j >= 0; --j)
            table[i][j] = a[i] == b[j] ? table[i + 1][j + 1] + 1 : std::max(table[i + 1][j], table[i][j + 1]);
    }
    return table;
}

}  // namespace

QStringList dumpWidgetTree(const QWidget* root) { return TreeDump(root).lines(); }

QStringList readTreeFixture(const QString& path, QString* error)
{
    QFile file(path);
    // Text mode turns CRLF line endings into plain newlines before the split.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return {};
    }
    QStringList lines;
    const QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : all) {
        const QString trimmed = line.trimmed();
        // Lines are trimmed first, so indented "#" lines are comments too.
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#')))
            lines << trimmed;
    }
    return lines;
}

QString treeDifference(const QStringList& expected, const QStringList& actual, int maxLines)
{
    // The empty result for equal lists is what treeMatchesFixture reads as success.
    if (expected == actual)
        return QString();
    const auto table = commonTails(expected, actual);
    QStringList report;
    report << QStringLiteral("the live tree (+, %1 lines) differs from the fixture (-, %2 lines):")
                  .arg(actual.size())
                  .arg(expected.size());
    qsizetype i = 0;
    qsizetype j = 0;
    int shown = 0;
    // Walks both lists together and stops after maxLines differing lines; later differences are
    // not reported.
    while ((i < expected.size() || j < actual.size()) && shown < maxLines) {
        if (i < expected.size() && j < actual.size() && expected[i] == actual[j]) {
            ++i;
            ++j;
        } else if (j < actual.size() && (i == expected.size() || table[i][j + 1] >= table[i + 1][j])) {
            report << QStringLiteral("+ %1: %2").arg(j + 1).arg(actual[j]);
            ++j;
            ++shown;
        } else {
            report << QStringLiteral("- %1: %2").arg(i + 1).arg(expected[i]);
            ++i;
            ++shown;
        }
    }
    return report.join(QLatin1Char('\n'));
}

::testing::AssertionResult treeMatchesFixture(const QWidget* root, const QString& fixturePath)
{
    QString error;
    const QStringList expected = readTreeFixture(fixturePath, &error);
    // A read error fails before any dump. A readable but empty fixture gives no error and is
    // compared as an empty list.
    if (!error.isEmpty())
        return ::testing::AssertionFailure() << error.toStdString();
    const QString difference = treeDifference(expected, dumpWidgetTree(root));
    if (difference.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << difference.toStdString();
}

}  // namespace orvane::test::views
