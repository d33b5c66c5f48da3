#pragma once
// A picture button of a skin: the action triples it stands for and sends on
// a left, a right and a double click, the texture points of its state
// pictures and masks, a mask rectangle that may stand for an ellipse, and a
// caption line drawn over it.
#include "skinxml/control.h"
#include "skinxml/elements/click_triples.h"
#include "ui/elements/types/text_line/text_info.h"

#include <array>

namespace dj::model {

class button : public control {
public:
    // The triples, in the order they are read, written and listed.
    enum triple_kind { main_triple, left_click, right_click, double_click, triple_count };
    // The texture points, in the order they are read, written and listed.
    enum picture {
        normal,
        hover,
        pressed,
        selected,
        selected_hover,
        selected_pushed,
        custom,
        mask,
        deck_mask,
        picture_count
    };

    button();

    void load(const QDomElement& element) override;
    QDomElement save(QDomDocument& document) override;
    QList<dj::editor::ed_control_atribute> get_all_atributes() override;
    void set_atribute(const QString& name, const QVariant& value) override;
    control* copy() const override;

    const action_triple& triple(triple_kind kind) const
    {
        return kind == main_triple ? m_triples.main : m_triples.clicks[std::size_t(kind - left_click)];
    }
    // (-1, -1) when the button has no such picture.
    QPoint point(picture which) const { return m_points[std::size_t(which)]; }
    QRect mask_rect() const { return m_mask_rect; }
    bool elliptic() const { return m_elliptic; }
    const dj::text_info& caption() const { return m_caption; }
    // A caption is drawn when its format is not empty.
    bool has_caption() const { return !m_caption.text.isEmpty(); }

protected:
    ~button() override = default;

private:
    void load_caption(const QDomElement& text);
    void save_caption(QDomDocument& document, QDomElement& element) const;
    void set_caption_atribute(const QString& name, const QVariant& value);

    click_triples m_triples;
    std::array<QPoint, picture_count> m_points;
    QRect m_mask_rect;
    bool m_elliptic = false;
    dj::text_info m_caption;
};

}  // namespace dj::model
