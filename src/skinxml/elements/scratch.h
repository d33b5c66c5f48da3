#pragma once
// The element "scratch": the mouse zone in which a deck is scratched. Its
// channel, the texture point of its mask picture and a mask rectangle that
// may stand for the ellipse inscribed in it.
#include "skinxml/control.h"

namespace dj::model {

class scratch : public control {
public:
    // Base defaults, no mask, one reference held by the caller.
    scratch();

    // Older files name the mask "mousemask" and the rectangle "mouserect";
    // each is read only where the current name gives nothing usable.
    void load(const QDomElement& element) override;
    QDomElement save(QDomDocument& document) override;
    QList<dj::editor::ed_control_atribute> get_all_atributes() override;
    void set_atribute(const QString& name, const QVariant& value) override;
    control* copy() const override;

    int channel() const { return m_channel; }
    QPoint mask() const { return m_mask; }
    QRect mask_rect() const { return m_mask_rect; }
    bool elliptic() const { return m_elliptic; }

private:
    int m_channel = 0;
    QPoint m_mask{-1, -1};
    QRect m_mask_rect{0, 0, 0, 0};
    bool m_elliptic = false;
};

}  // namespace dj::model
