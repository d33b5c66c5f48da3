#include "online/login/chromium_setup.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>

namespace dj::online {

void prepareChromium()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --disable-background-networking --disable-component-update --no-pings"
             " --dns-prefetch-disable";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

}  // namespace dj::online
