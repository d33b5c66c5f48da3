#pragma once
// The two containers of a skin's element tree. A panel is a rectangle of
// the skin with its own pictures, an optional fill colour, a name, a
// visibility and a channel whose deck colours its deck mask. A group only
// names a set of elements and says whether they are shown; it has no
// geometry in a skin file and keeps the base's 80 x 40 at (0, 0).
#include "skinxml/control.h"

#include <array>

namespace dj::model {

class panel : public control {
public:
    // The texture points, in the order they are read, written and listed.
    enum picture { normal, hidden_graphic, mask, deck_mask, picture_count };

    panel();

    void load(const QDomElement& element) override;
    QDomElement save(QDomDocument& document) override;
    QList<dj::editor::ed_control_atribute> get_all_atributes() override;
    void set_atribute(const QString& name, const QVariant& value) override;
    control* copy() const override;

    bool visible() const { return m_visible; }
    QString id() const { return m_id; }
    // The fill colour's name as the file gave it (not written back).
    QString color() const { return m_color; }
    // (-1, -1) when the panel has no such picture.
    QPoint point(picture which) const { return m_points[std::size_t(which)]; }
    int channel() const { return m_channel; }

protected:
    ~panel() override = default;

private:
    bool m_visible = true;
    QString m_id;
    QString m_color;
    std::array<QPoint, picture_count> m_points;
    int m_channel = 0;
};

class group : public control {
public:
    group();

    void load(const QDomElement& element) override;
    QDomElement save(QDomDocument& document) override;
    QList<dj::editor::ed_control_atribute> get_all_atributes() override;
    void set_atribute(const QString& name, const QVariant& value) override;
    control* copy() const override;

    QString id() const { return m_id; }
    bool visible() const { return m_visible; }

protected:
    ~group() override = default;

private:
    QString m_id;
    bool m_visible = true;
};

}  // namespace dj::model
