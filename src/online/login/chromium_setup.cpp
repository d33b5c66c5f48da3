#include "online/login/chromium_setup.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QOpenGLContext>
#include <QtGui/QSurfaceFormat>

QT_BEGIN_NAMESPACE
// QtGui's setter of the context that QOpenGLContext::globalShareContext()
// returns (exported; Qt WebEngine installs its own through it too).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace dj::online {

namespace {

// The deferred shared context: installed before the application exists,
// made on first need, deleted with the application.
QOpenGLContext* g_deferredContext = nullptr;

void deleteDeferredContext()
{
    if (QOpenGLContext::globalShareContext() == g_deferredContext)
        qt_gl_set_global_share_context(nullptr);
    delete g_deferredContext;
    g_deferredContext = nullptr;
}

}  // namespace

void prepareChromium()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --disable-background-networking --disable-component-update --no-pings"
             " --dns-prefetch-disable";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

void deferSharedOpenGLContext()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (g_deferredContext != nullptr || QOpenGLContext::globalShareContext() != nullptr)
        return;
    // Qt makes the shared context while the application starts unless one
    // is installed, and so does Qt WebEngine's start routine: an installed
    // one that is not made yet keeps both from it.
    g_deferredContext = new QOpenGLContext;
    qt_gl_set_global_share_context(g_deferredContext);
    qAddPostRoutine(deleteDeferredContext);
}

void makeSharedOpenGLContext()
{
    if (g_deferredContext == nullptr || g_deferredContext->isValid()
        || QOpenGLContext::globalShareContext() != g_deferredContext)
        return;
    g_deferredContext->setScreen(QGuiApplication::primaryScreen());
    g_deferredContext->setFormat(QSurfaceFormat::defaultFormat());
    if (!g_deferredContext->create())
        qWarning("The shared OpenGL context could not be made: the login view draws without it");
}

}  // namespace dj::online
