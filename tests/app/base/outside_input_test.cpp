// Reading an outside file up to a limit: every byte up to the limit is read,
// one byte more is refused, whether the file fits one piece or many, and the
// read goes on from where the file stands.
#include "app/base/outside_input.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

namespace {

TEST(OutsideInput, AFileIsReadWholeUpToTheLimitAndRefusedOneByteBeyond)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    constexpr qint64 kLimit = 40000;  // more than two pieces
    struct Case {
        qint64 size;
        qint64 limit;
        bool fits;
    };
    const Case cases[] = {
        {0, kLimit, true},           {1, kLimit, true},         {kLimit - 1, kLimit, true}, {kLimit, kLimit, true},
        {kLimit + 1, kLimit, false}, {3 * kLimit, kLimit, false}, {100, 99, false},         {100, 0, false},
        {0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, limit " << c.limit);
        QByteArray bytes(c.size, Qt::Uninitialized);
        for (qint64 i = 0; i < c.size; ++i)
            bytes[i] = char('a' + i % 23);
        const QString path = folder.filePath(QStringLiteral("file"));
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(out.write(bytes), c.size);
        }
        QFile in;
        QString error;
        ASSERT_EQ(dj::openRegularFile(path, in, error), dj::OutsideOpen::Opened) << error.toStdString();
        QByteArray data("left over");
        EXPECT_EQ(dj::readAtMost(in, c.limit, data), c.fits);
        if (c.fits)
            EXPECT_EQ(data, bytes);
        else
            EXPECT_GT(data.size(), c.limit);
    }
}

TEST(OutsideInput, TheReadStartsWhereTheFileStands)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("file"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("header:body");
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_EQ(in.read(7), QByteArray("header:"));
    QByteArray rest;
    EXPECT_TRUE(dj::readAtMost(in, 4, rest));
    EXPECT_EQ(rest, QByteArray("body"));
}

}  // namespace
