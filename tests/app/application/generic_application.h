#pragma once
// The program's application object, which the test main of these tests creates.
#include "app/core/qt_generic_application.h"

#include <QtCore/QCoreApplication>

namespace orvane::test {

inline QtGenericApplication* app()
{
    return static_cast<QtGenericApplication*>(QCoreApplication::instance());
}

} // namespace orvane::test
