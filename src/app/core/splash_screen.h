#pragma once
// The splash screen shown while the program starts (and by the about
// action of the main window).
#include <QtWidgets/QSplashScreen>

namespace dj::common {

class SplashScreen : public QSplashScreen {
    Q_OBJECT
public:
    SplashScreen(QWidget* parent, const QPixmap& picture, Qt::WindowFlags flags = {});
    ~SplashScreen() override;
};

} // namespace dj::common
