#pragma once
// The common base of every skin element and of the skin document: the
// element's size and position in pixels of the whole skin window, its
// reference count, and the rules every element shares for reading and
// writing sizes, points, rectangles, channels and action names.
//
// A coordinate written with a leading "+" is relative to the element's
// position at the moment it is read. Points with a negative coordinate stand
// for "no picture" and are never written. Sums are saturated to the int
// range, so that no number a file holds overflows.
#include "skinxml/abstreact_control.h"

#include <QtCore/QPoint>
#include <QtCore/QSize>

namespace dj::model {

class control : public abstreact_control {
public:
    control() = default;

    QRect get_geometry() const override;
    void add_ref() override;
    void release() override;

    QSize size() const { return m_size; }
    QPoint position() const { return m_position; }
    void set_size(const QSize& size) { m_size = size; }
    void set_position(const QPoint& position) { m_position = position; }
    int reference_count() const { return m_references; }

    // The first child `name` of `parent`: its "width" and "height"; (-1, -1)
    // when there is no such child.
    static QSize get_size(const QDomElement& parent, const QString& name);
    // As get_size with "x" and "y"; "+" makes a coordinate relative to this
    // element's position.
    QPoint get_point(const QDomElement& parent, const QString& name) const;
    // "x", "y", "width", "height"; the null rectangle when there is no child.
    static QRect get_rect(const QDomElement& parent, const QString& name);
    // Each appends a child `name` to `parent`, unless the value is not
    // written: a size not positive in both directions, a point with a
    // negative coordinate when `skip_negative` is set, an invalid rectangle.
    static void put_size(QDomDocument& document, QDomElement& parent, const QString& name, const QSize& size);
    static void put_point(QDomDocument& document, QDomElement& parent, const QString& name, const QPoint& point,
                          bool skip_negative);
    static void put_rect(QDomDocument& document, QDomElement& parent, const QString& name, const QRect& rect);

    // The children "size" and "pos" of `element`, read into size and position.
    void get_control_geometry(const QDomElement& element);
    void put_control_geometry(QDomDocument& document, QDomElement& element) const;

    // The action of a name of a skin file: a row of the action table,
    // compared exactly, else one of the older names; 0 ("nothing") otherwise.
    static int get_action_id(const QString& name);
    // The table name of `action` (0 when outside the table).
    static QString action_name(int action);
    // The record of an action attribute: its number among the table's names.
    static dj::editor::ed_control_atribute action_atribute(const QString& name, int action);

    // The channel of an element: "chann", else (unless `chann_only`) "chan";
    // "default" 0, "active" -1, otherwise a decimal number.
    static int read_channel(const QDomElement& element, bool chann_only = false);
    static void write_channel(QDomElement& element, int channel);
    static dj::editor::ed_control_atribute channel_atribute(int channel);

    // A decimal integer, 0 when missing, not a number or beyond the int range.
    static int read_int(const QString& text);
    // `a` + `b` (+ `c`) computed in 64 bits and held within the int range.
    static int saturated_sum(qint64 a, qint64 b, qint64 c = 0);
    // The rectangle from `left`, `top`, `width` and `height` whose right and
    // bottom edges are computed without overflow.
    static QRect saturated_rect(int left, int top, int width, int height);

protected:
    // Elements destroy themselves through release().
    ~control() override = default;

private:
    QSize m_size{80, 40};
    QPoint m_position{0, 0};
    int m_references = 0;
};

}  // namespace dj::model
