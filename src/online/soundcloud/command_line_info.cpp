/*
 * Keeps upload fields in a QMap: setting a name again keeps the last value, and an unknown name
 * reads as empty text.
 */
#include "online/soundcloud/command_line_info.h"

CommandLineInfo::CommandLineInfo(QObject* parent)
    : QObject(parent)
{
}

void CommandLineInfo::setProperty(const QString& name, const QString& value)
{
    m_fields.insert(name, value);
}

QString CommandLineInfo::getProperty(const QString& name) const
{
    return m_fields.value(name, QStringLiteral(""));
}

#include "moc_command_line_info.cpp"
