#include "app/core/splash_screen.h"

namespace dj::common {

struct SplashScreen::Private {};

SplashScreen::SplashScreen(QWidget* parent, const QPixmap& picture, Qt::WindowFlags flags)
    : QSplashScreen(parent ? parent->screen() : nullptr, picture, flags)
    , d(std::make_unique<Private>())
{
    if (parent)
        setParent(parent, windowFlags());
}

SplashScreen::~SplashScreen() = default;

} // namespace dj::common
