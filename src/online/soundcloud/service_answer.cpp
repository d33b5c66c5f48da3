/*
 * Turns answer bytes into QVariant items. parseServiceAnswer cuts the bytes at the first zero and
 * parses the rest as UTF-8 JSON, answerItems flattens the value into a list, and readAccountAnswer
 * chains the two.
 */
#include "online/soundcloud/service_answer.h"

#include "app/base/qt_json.h"

#include <QtCore/QDebug>

namespace dj::online {

QVariant parseServiceAnswer(QByteArray answer, bool& parsed)
{
    // Anything after a zero byte is dropped: "{}\0rest" parses as "{}".
    const qsizetype zero = answer.indexOf('\0');
    if (zero >= 0)
        answer.truncate(zero);
    parsed = true;
    QVariant value = QtJson::parse(QString::fromUtf8(answer), parsed);
    if (!parsed)
        qDebug() << "error parsing sjonResult";
    return value;
}

QList<QVariant> answerItems(const QVariant& value)
{
    const QVariantMap object = value.toMap();
    // An empty object falls through and yields no items, as it is no list.
    if (!object.isEmpty())
        return {value};
    // Only an array gives elements: a bare text would convert to a list of
    // itself.
    if (value.typeId() == QMetaType::QVariantList)
        return value.toList();
    return {};
}

QList<QVariant> readAccountAnswer(const QByteArray& answer)
{
    bool parsed = true;
    return answerItems(parseServiceAnswer(answer, parsed));
}

} // namespace dj::online
