// Main of the screen-size skin choice tests: the isolated environment, an
// offscreen screen of the size ORVANE_TEST_SCREEN names ("1440x900"; the
// platform's own size when it names none), then every test.
#include "support/test_environment.h"

#include <QApplication>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    orvane::test::isolateEnvironment();
    const QString size = qEnvironmentVariable("ORVANE_TEST_SCREEN");
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(size);
    if (match.hasMatch())
        orvane::test::useOffscreenScreen(match.captured(1).toInt(), match.captured(2).toInt());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
