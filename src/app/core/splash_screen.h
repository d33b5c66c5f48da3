#pragma once
// The splash screen shown while the program starts (and by the about
// action of the main window).
#include <QtWidgets/QSplashScreen>

#include <memory>

namespace dj::common {

class SplashScreen : public QSplashScreen {
    Q_OBJECT
public:
    SplashScreen(QWidget* parent, const QPixmap& picture, Qt::WindowFlags flags = {});
    ~SplashScreen() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace dj::common
