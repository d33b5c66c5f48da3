#pragma once
// The skin's static picture: a widget of exactly the size of one compiled-in
// picture that draws it at its top-left corner. Built from a descriptor whose
// first field names the picture (":/ResSkin/res/res_skin/" + name + ".png");
// further fields are ignored. A missing picture gives a 0 x 0 widget that
// draws nothing.
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

namespace dj::model {
class logo;
}

namespace dj::view {

class logo_view : public QWidget {
    Q_OBJECT
public:
    logo_view(QWidget* parent, const QString& descriptor);
    // Built from a logo of the skin model: placed in window coordinates, its
    // picture the texture's area at the logo's picture origin. It draws
    // nothing until it is first scaled.
    logo_view(QWidget* parent, const dj::model::logo* model, QImage* skin_image);
    ~logo_view() override;

    const QImage& picture() const { return m_picture; }
    const QImage& shownPicture() const { return m_shown; }
    QRect baseGeometry() const { return {m_baseX, m_baseY, m_baseWidth, m_baseHeight}; }

public slots:
    // Scales the picture to the zoomed height and the geometry to the zoomed
    // base geometry.
    void resize_received(float zoom_x, float zoom_y);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_baseX = 0;
    int m_baseY = 0;
    int m_baseWidth = -1;
    int m_baseHeight = -1;
    QImage m_picture;
    QImage m_shown;
};

}  // namespace dj::view
