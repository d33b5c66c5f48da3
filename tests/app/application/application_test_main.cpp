// Main of the application object tests: the isolated environment of every
// test process, then the program's own application object instead of a plain
// QApplication. Being alone in its runtime folder, it is the first instance.
#include "support/test_environment.h"

#include "app/core/qt_generic_application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    orvane::test::isolateEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    QtGenericApplication app(argc, argv, true);
    return RUN_ALL_TESTS();
}
