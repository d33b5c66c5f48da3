#include "app/base/common_helpers.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(Uid, HasTheFixedFormOfGroupsDashesAndMarks)
{
    // 8-4-4-4-4-8 lower-case digits; "4" at index 14 and "8" at index 19.
    const QRegularExpression form(QStringLiteral(
        "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-8[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{8}$"));
    for (int i = 0; i < 200; ++i) {
        const QString uid = dj::generateUID4String();
        ASSERT_EQ(uid.size(), 37) << uid.toStdString();
        ASSERT_TRUE(form.match(uid).hasMatch()) << uid.toStdString();
        for (const int dash : {8, 13, 18, 23, 28})
            ASSERT_EQ(uid[dash], u'-');
        ASSERT_EQ(uid[14], u'4');
        ASSERT_EQ(uid[19], u'8');
    }
}

TEST(Uid, DrawsEveryFreeDigitFromTheWholeRange)
{
    // 30 random hexadecimal digits per identifier: identifiers never repeat,
    // and every free position takes all 16 digits over a few hundred draws
    // (a time seed or a narrow source fails both).
    QSet<QString> seen;
    QList<QSet<QChar>> digitsAt(37);
    for (int i = 0; i < 2000; ++i) {
        const QString uid = dj::generateUID4String();
        seen.insert(uid);
        for (int p = 0; p < uid.size(); ++p)
            digitsAt[p].insert(uid[p]);
    }
    EXPECT_EQ(seen.size(), 2000);
    for (int p = 0; p < 37; ++p) {
        const bool fixed = p == 8 || p == 13 || p == 18 || p == 23 || p == 28 || p == 14 || p == 19;
        EXPECT_EQ(digitsAt[p].size(), fixed ? 1 : 16) << "index " << p;
    }
}

} // namespace
