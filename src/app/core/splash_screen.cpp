/*
 * Builds the splash on the parent's screen, then makes it a child of that parent, keeping the
 * flags the base constructor set.
 */
#include "app/core/splash_screen.h"

namespace dj::common {

SplashScreen::SplashScreen(QWidget* parent, const QPixmap& picture, Qt::WindowFlags flags)
    : QSplashScreen(parent ? parent->screen() : nullptr, picture, flags)
{
    if (parent)
        setParent(parent, windowFlags());
}

SplashScreen::~SplashScreen() = default;

} // namespace dj::common

#include "moc_splash_screen.cpp"
