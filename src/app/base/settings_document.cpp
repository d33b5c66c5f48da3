#include "app/base/settings_document.h"

#include "app/base/outside_input.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QXmlStreamReader>

#include <charconv>

namespace dj {

namespace {

constexpr QLatin1String kRootName("config");

// A character XML 1.0 can hold; a surrogate half counts as one when it is
// one half of a pair.
bool isXmlCharacter(const QString& text, qsizetype i)
{
    const char16_t u = text[i].unicode();
    if (QChar::isHighSurrogate(u))
        return i + 1 < text.size() && text[i + 1].isLowSurrogate();
    if (QChar::isLowSurrogate(u))
        return i > 0 && text[i - 1].isHighSurrogate();
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u != 0xFFFE && u != 0xFFFF);
}

// A name the file's own reader gives back as the same element name: one
// element, no prefix, nothing that XML refuses.
bool isXmlName(const QString& name)
{
    if (name.isEmpty() || name.contains(u':') || name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isXmlCharacter(name, i) || name[i].unicode() <= 0x20)
            return false;
    }
    QXmlStreamReader xml(QLatin1Char('<') + name + QLatin1String("/>"));
    if (xml.readNext() != QXmlStreamReader::StartDocument || xml.readNext() != QXmlStreamReader::StartElement
        || xml.name() != name || !xml.attributes().isEmpty())
        return false;
    while (!xml.atEnd())
        xml.readNext();
    return !xml.hasError();
}

// Text goes into the file with every character XML cannot hold (and the
// escape mark itself) written as the mark and four hexadecimal digits of
// the UTF-16 unit; the reading side undoes it. A file then always reads
// back, whatever text came in from outside.
constexpr char16_t kEscapeMark = 0xE000;

QString escapedText(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && isXmlCharacter(text, i) && text[i].unicode() != kEscapeMark)
        ++i;
    if (i == text.size())
        return QString(text.constData(), text.size());
    QString out(text.constData(), i);
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isXmlCharacter(text, i) && c.unicode() != kEscapeMark)
            out.append(c);
        else
            out.append(QChar(kEscapeMark) + QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
    }
    return out;
}

// The four hexadecimal digits at `at` as a UTF-16 unit; -1 when they are none.
int hexUnit(const QString& text, qsizetype at)
{
    if (at + 4 > text.size())
        return -1;
    char digits[4];
    for (int k = 0; k < 4; ++k) {
        const char16_t u = text[at + k].unicode();
        if (u > 0x7f)
            return -1;
        digits[k] = char(u);
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits, digits + 4, value, 16);
    return error == std::errc() && end == digits + 4 ? int(value) : -1;
}

// The text as it was given to escapedText(); a mark without four digits
// after it stays as it is.
QString unescapedText(const QString& text)
{
    if (!text.contains(QChar(kEscapeMark)))
        return text.isNull() ? QString() : QString(text.constData(), text.size());
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int code = text[i].unicode() == kEscapeMark ? hexUnit(text, i + 1) : -1;
        if (code < 0) {
            out.append(text[i]);
            continue;
        }
        out.append(QChar(char16_t(code)));
        i += 4;
    }
    return out;
}

// A copy with its own data. Text crossing between the document and the
// callers never shares data with the document, whose copies live on in any
// thread: the XML library's reference counting is then never mixed with the
// callers' (and the thread checker sees every release).
QString owned(const QString& text)
{
    return text.isNull() ? QString() : QString(text.constData(), text.size());
}

// Removes the element of `key` from the category element `group`, if any.
void removeKey(QDomElement& group, const QString& key)
{
    if (group.isNull())
        return;
    const QDomElement element = group.firstChildElement(key);
    if (!element.isNull())
        group.removeChild(element);
}

using ReadResult = settings_document::ReadResult;

ReadResult failure(ReadResult::Status status, const QString& error, int line = 0, int column = 0)
{
    ReadResult result;
    result.status = status;
    result.error = error;
    result.line = line;
    result.column = column;
    return result;
}

// The bytes of the file at `path` (a symbolic link is followed). A folder or
// a file that cannot be opened is unreadable; anything but a regular file
// (a named pipe, a device, a socket) is damaged and is never read.
ReadResult readBytes(const QString& path, QByteArray& data)
{
    QFile file;
    QString error;
    switch (openRegularFile(path, file, error)) {
    case OutsideOpen::Unreadable:
        return failure(ReadResult::Unreadable, error);
    case OutsideOpen::NotRegular:
        return failure(ReadResult::Damaged, error);
    case OutsideOpen::Opened:
        break;
    }
    data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failure(ReadResult::Unreadable, file.errorString());
    return ReadResult();
}

// A settings file has no document type or entity declarations and nests no
// deeper than kMaximumDepth.
ReadResult checkShape(const QByteArray& data)
{
    const XmlShapeFault fault = checkXmlShape(data, settings_document::kMaximumDepth, XmlDoctype::Refused);
    if (fault.found())
        return failure(ReadResult::Damaged, fault.error, fault.line, fault.column);
    return ReadResult();
}

} // namespace

QString settings_category_name(SettingsCategory_enum category)
{
    const int c = int(category);
    if (c < 0 || c >= SettingsCategoryCount)
        return QString();
    return QString::fromLatin1(SettingsCategories[c].name);
}

settings_document::settings_document()
{
    reset();
}

void settings_document::reset()
{
    m_document = QDomDocument();
    m_root = m_document.createElement(kRootName);
    m_document.appendChild(m_root);
}

settings_document::ReadResult settings_document::read(const QString& path)
{
    QByteArray data;
    ReadResult result = readBytes(path, data);
    if (result.status == ReadResult::Read)
        result = checkShape(data);
    if (result.status == ReadResult::Read
        && !m_document.setContent(data, &result.error, &result.line, &result.column))
        result.status = ReadResult::Damaged;
    if (result.status == ReadResult::Read && m_document.documentElement().tagName() != kRootName) {
        result.status = ReadResult::Damaged;
        result.error = QStringLiteral("the root element is not \"%1\"").arg(kRootName);
        result.line = result.column = 0;
    }
    if (result.status != ReadResult::Read) {
        reset();
        return result;
    }
    m_root = m_document.documentElement();
    return result;
}

QByteArray settings_document::text() const
{
    return m_document.toByteArray(2);
}

bool settings_document::checkName(const QString& name)
{
    if (isXmlName(name))
        return true;
    qDebug() << "Settings: refused the name" << name;
    return false;
}

QDomElement settings_document::category_element(SettingsCategory_enum category, bool create)
{
    const QString name = settings_category_name(category);
    if (name.isEmpty())
        return QDomElement();
    QDomElement element = m_root.firstChildElement(name);
    if (element.isNull() && create) {
        element = m_document.createElement(name);
        m_root.appendChild(element);
    }
    return element;
}

QDomElement settings_document::category_element(SettingsCategory_enum category) const
{
    const QString name = settings_category_name(category);
    return name.isEmpty() ? QDomElement() : m_root.firstChildElement(name);
}

// A new, empty element of `key` at the end of its category, in place of the
// old one; null for a category the file does not hold.
QDomElement settings_document::new_key_element(SettingsCategory_enum category, const QString& key)
{
    QDomElement group = category_element(category, true);
    if (group.isNull())
        return QDomElement();
    removeKey(group, key);
    QDomElement element = m_document.createElement(owned(key));
    group.appendChild(element);
    return element;
}

// A value of blanks only goes into a CDATA section: the XML reader drops
// whitespace-only text, which would lose the value at the next start.
QDomNode settings_document::text_node(const QString& value)
{
    QString text = escapedText(value);
    if (!text.isEmpty() && text.trimmed().isEmpty()) {
        // The reader turns a CR inside the section into a LF.
        if (!text.contains(u'\r'))
            return m_document.createCDATASection(text);
        text.replace(u'\r', QChar(kEscapeMark) + QLatin1String("000d"));
    }
    return m_document.createTextNode(text);
}

QString settings_document::value(SettingsCategory_enum category, const QString& key) const
{
    const QDomElement group = category_element(category);
    if (group.isNull())
        return QString();
    QString value = group.attribute(key);
    const QDomElement element = group.firstChildElement(key);
    if (!element.isNull())
        value = element.text();
    return unescapedText(value);
}

void settings_document::setValue(SettingsCategory_enum category, const QString& key, const QString& value)
{
    if (!checkName(key))
        return;
    QDomElement element = new_key_element(category, key);
    if (!element.isNull())
        element.appendChild(text_node(value));
}

QMap<QString, QString> settings_document::map(SettingsCategory_enum category, const QString& key, bool list_form,
                                              const QString& item_tag, const QString& attribute_name) const
{
    QMap<QString, QString> map;
    const QDomElement group = category_element(category);
    const QDomElement element = group.isNull() ? QDomElement() : group.firstChildElement(key);
    if (element.isNull())
        return map;
    if (!list_form) {
        const QDomNamedNodeMap attributes = element.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr attribute = attributes.item(i).toAttr();
            map.insert(owned(attribute.name()), unescapedText(attribute.value()));
        }
        return map;
    }
    for (QDomElement item = element.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        if (item.tagName().compare(item_tag, Qt::CaseInsensitive) == 0)
            map.insert(unescapedText(item.text()), unescapedText(item.attribute(attribute_name)));
    }
    return map;
}

void settings_document::setMap(SettingsCategory_enum category, const QString& key, const QMap<QString, QString>& map,
                               bool list_form, const QString& item_tag, const QString& attribute_name)
{
    if (!checkName(key) || (list_form && !checkName(item_tag)) || (list_form && !checkName(attribute_name)))
        return;
    QDomElement element = new_key_element(category, key);
    if (element.isNull())
        return;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!list_form) {
            if (checkName(it.key()))
                element.setAttribute(owned(it.key()), escapedText(it.value()));
            continue;
        }
        QDomElement item = m_document.createElement(owned(item_tag));
        item.setAttribute(owned(attribute_name), escapedText(it.value()));
        item.appendChild(text_node(it.key()));
        element.appendChild(item);
    }
}

void settings_document::remove(SettingsCategory_enum category, const QString& key)
{
    QDomElement group = category_element(category, false);
    removeKey(group, key);
}

} // namespace dj
