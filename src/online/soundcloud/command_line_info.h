#pragma once
// A bag of named text fields that the caller fills before an upload (the
// names are those of upload_fields.h). Names are compared exactly.
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

class CommandLineInfo : public QObject {
    Q_OBJECT
public:
    explicit CommandLineInfo(QObject* parent = nullptr);

    // Stores `value` under `name`, replacing an earlier value.
    void setProperty(const QString& name, const QString& value);
    // The value stored under `name`, or "" when there is none.
    QString getProperty(const QString& name) const;

private:
    QMap<QString, QString> m_fields;
};
