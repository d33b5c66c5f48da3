#pragma once
// The picture button of the library browser: a tool button drawn only by
// four pictures, one per state (normal, disabled, hover, pressed), each
// stretched over the whole button. Its preferred size is the size of its
// normal picture. The pictures are set once, at construction.
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtWidgets/QToolButton>

class IconButton : public QToolButton {
    Q_OBJECT
public:
    // Resource or file paths of the four pictures; an empty path leaves
    // that state without a picture. The paths go into the style sheet as
    // they are (the browser passes plain resource paths).
    IconButton(QString normal, QString disabled, QString hover, QString pressed, QWidget* parent = nullptr);
    ~IconButton() override;

    // The size of the normal picture; 0 x 0 when it could not be read.
    QSize sizeHint() const override;

    // The style sheet of a button with these four pictures.
    static QString styleSheetFor(const QString& normal, const QString& disabled, const QString& hover,
                                 const QString& pressed);

private:
    QImage m_normal;
};
