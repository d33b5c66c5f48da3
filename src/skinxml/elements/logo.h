#pragma once
// A static picture of the skin: the element's rectangle shows the part of the
// texture that starts at its picture point.
#include "skinxml/control.h"

namespace dj::model {

class logo : public control {
public:
    logo();

    void load(const QDomElement& element) override;
    QDomElement save(QDomDocument& document) override;
    QList<dj::editor::ed_control_atribute> get_all_atributes() override;
    void set_atribute(const QString& name, const QVariant& value) override;
    control* copy() const override;

    // Top-left corner of the picture in the texture; negative: no picture.
    QPoint graph_pos() const { return m_graph_pos; }

protected:
    ~logo() override = default;

private:
    QPoint m_graph_pos{-1, -1};
};

}  // namespace dj::model
