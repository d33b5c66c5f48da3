#include "app/base/settings_document.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QXmlStreamReader>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dj {

namespace {

constexpr QLatin1String kRootName("config");

bool isXmlName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool start = c.isLetter() || c == u'_' || c == u':' || c.unicode() > 0x7f;
        const bool inner = start || c.isDigit() || c == u'-' || c == u'.';
        if (!(i == 0 ? start : inner))
            return false;
    }
    return !name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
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
// (a named pipe, a device, a socket) is damaged and is opened without
// blocking, or not at all.
ReadResult readBytes(const QString& path, QByteArray& data)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    if (::stat(native.constData(), &status) != 0)
        return failure(ReadResult::Unreadable, qt_error_string(errno));
    if (S_ISDIR(status.st_mode))
        return failure(ReadResult::Unreadable, qt_error_string(EISDIR));
    if (!S_ISREG(status.st_mode))
        return failure(ReadResult::Damaged, QStringLiteral("it is not a regular file"));
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failure(ReadResult::Unreadable, qt_error_string(errno));
    // Replaced between the two looks: check what was opened.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return failure(ReadResult::Damaged, QStringLiteral("it is not a regular file"));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failure(ReadResult::Unreadable, file.errorString());
    }
    data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failure(ReadResult::Unreadable, file.errorString());
    return ReadResult();
}

// Reads the text once without building a tree: a settings file has no
// document type or entity declarations and nests no deeper than
// kMaximumDepth. Stops at the first fault, so neither a deep file nor a
// declared entity used many times costs time or memory.
ReadResult checkShape(const QByteArray& data)
{
    QXmlStreamReader xml(data);
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > settings_document::kMaximumDepth)
                return failure(ReadResult::Damaged,
                               QStringLiteral("the elements nest deeper than %1 levels")
                                   .arg(settings_document::kMaximumDepth),
                               int(xml.lineNumber()), int(xml.columnNumber()));
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return failure(ReadResult::Damaged,
                           QStringLiteral("the file declares a document type or entities"),
                           int(xml.lineNumber()), int(xml.columnNumber()));
        default:
            break;
        }
    }
    if (xml.hasError())
        return failure(ReadResult::Damaged, xml.errorString(), int(xml.lineNumber()), int(xml.columnNumber()));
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
    if (!value.isEmpty() && value.trimmed().isEmpty())
        return m_document.createCDATASection(owned(value));
    return m_document.createTextNode(owned(value));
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
    return owned(value);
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
            map.insert(owned(attribute.name()), owned(attribute.value()));
        }
        return map;
    }
    for (QDomElement item = element.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        if (item.tagName().compare(item_tag, Qt::CaseInsensitive) == 0)
            map.insert(owned(item.text()), owned(item.attribute(attribute_name)));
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
                element.setAttribute(owned(it.key()), owned(it.value()));
            continue;
        }
        QDomElement item = m_document.createElement(owned(item_tag));
        item.setAttribute(owned(attribute_name), owned(it.value()));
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
