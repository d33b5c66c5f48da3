/*
 * Loads the catalogue of mapping actions from an XML resource into a global list. Each child of
 * the root element whose controlType names a known type becomes one MappingAction. Its attributes
 * are copied, its action name is looked up by exact match, and its valueList is expanded into text
 * and number pairs. Integer ranges "a...b" are written out directly; other parts are evaluated as
 * script expressions in one QJSEngine shared across the whole read. loadMappingActions registers
 * the resource once, then appends to globalMappingActionList.
 */
#include "controllers/mapping/mapping_action.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtQml/QJSEngine>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <mutex>

// Outside any namespace, as the resource initialiser requires.
static void initMappingResources() { Q_INIT_RESOURCE(mapping); }

namespace dj {

// Ids 0..3, matched by exact name against each element's controlType attribute.
const std::array<UINamedRow, 4> MappingControlTypes = {{
    {0, "button"},
    {1, "knob"},
    {2, "encoder"},
    {3, "output"},
}};

// Filled by loadMappingActions; each call appends and never clears the list.
QList<MappingAction> globalMappingActionList;

namespace {

const QString kCatalogueResource = QStringLiteral(":/midi/mapping/mappingActions.xml");
const QString kRangeMark = QStringLiteral("...");

// The row of MappingControlTypes named `name` (exact case), -1 for none.
int controlTypeByName(const QString& name)
{
    for (const UINamedRow& row : MappingControlTypes) {
        if (name == QLatin1String(row.name))
            return row.id;
    }
    return -1;
}

// The first action row named exactly `name`; "nothing" when none is.
UIActionEnum actionByExactName(const QString& name)
{
    for (const UIActionRow& row : UIActions) {
        if (name == QLatin1String(row.name))
            return static_cast<UIActionEnum>(row.value);
    }
    return ACTION_nothing;
}

// "a...b" with decimal integers a <= b gives (a, a) .. (b, b); anything else
// in a part with "..." gives nothing.
void appendRange(const QString& part, QList<StringValuePair>& pairs)
{
    // Empty parts are skipped, so "...5" or "1...2...3" gives a part count other than two and adds
    // nothing; "1...3" adds (1,1), (2,2) and (3,3).
    const QStringList bounds = part.split(kRangeMark, Qt::SkipEmptyParts);
    if (bounds.size() != 2)
        return;
    bool firstRead = false;
    bool lastRead = false;
    const int first = bounds.at(0).toInt(&firstRead, 10);
    const int last = bounds.at(1).toInt(&lastRead, 10);
    if (!firstRead || !lastRead || first > last)
        return;
    // A 64-bit counter, so a range ending at the largest int still stops instead of wrapping.
    for (qint64 i = first; i <= last; ++i)
        pairs.append({QString::number(i), static_cast<double>(i)});
}

QList<StringValuePair> buildValueList(const QString& attribute, QJSEngine& engine)
{
    QList<StringValuePair> pairs;
    const QStringList parts = attribute.split(u';', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part.contains(kRangeMark)) {
            appendRange(part, pairs);
            continue;
        }
        // Each non-range part is kept as written and paired with its evaluated number, so "1/2"
        // gives ("1/2", 0.5); parts that fail to evaluate are dropped.
        const QJSValue result = engine.evaluate(part);
        if (!result.isError())
            pairs.append({part, result.toNumber()});
    }
    return pairs;
}

MappingAction readEntry(const QDomElement& element, int controlType, QJSEngine& engine)
{
    MappingAction entry;
    entry.controlType = controlType;
    entry.shortText = element.attribute(QStringLiteral("shortText"));
    entry.longText = element.attribute(QStringLiteral("longText"));
    entry.action = actionByExactName(element.attribute(QStringLiteral("action")));
    entry.actionValue = get_value_by_string_value(element.attribute(QStringLiteral("actionValue")));
    entry.parameter1Text = element.attribute(QStringLiteral("parameter1Text"));
    // A missing or non-decimal multiplier reads as 0.
    entry.channelMultiplier = element.attribute(QStringLiteral("channelMultiplier")).toInt(nullptr, 10);
    entry.valueList = buildValueList(element.attribute(QStringLiteral("valueList")), engine);
    // Any entry in the value list sets the action value's kind to VALUE_set.
    if (!entry.valueList.isEmpty())
        entry.actionValue.kind = VALUE_set;
    return entry;
}

}  // namespace

bool readMappingActions(QIODevice& device, QList<MappingAction>& entries)
{
    // A device the caller already opened is used as it is; otherwise it is opened read-only.
    if (!device.isOpen() && !device.open(QIODevice::ReadOnly))
        return false;
    if (!device.isReadable())
        return false;
    QByteArray bytes = device.readAll();
    const qsizetype end = bytes.indexOf('\0');
    // Everything from the first NUL byte on is dropped before parsing.
    if (end >= 0)
        bytes.truncate(end);

    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(QString::fromLatin1(bytes), &message, &line, &column)) {
        qDebug() << "could not load the mapping actions xml" << message << line << column;
        return false;
    }

    QJSEngine engine;
    const QDomElement root = document.documentElement();
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        // Nodes that are not elements give an empty attribute, so they are skipped together with
        // unknown types.
        const int controlType = controlTypeByName(element.attribute(QStringLiteral("controlType")));
        if (controlType < 0)
            continue;
        // Entries are appended to whatever the list already holds.
        entries.append(readEntry(element, controlType, engine));
    }
    return true;
}

void loadMappingActions()
{
    static std::once_flag once;
    // call_once runs the resource registration only once, even when calls happen at the same time.
    std::call_once(once, initMappingResources);
    QFile file(kCatalogueResource);
    // The result is ignored: on a failed read nothing is appended, so the list is unchanged.
    readMappingActions(file, globalMappingActionList);
}

}  // namespace dj
