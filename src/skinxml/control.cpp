/*
 * Carries out the shared reading and writing rules of skin elements. Numbers are read with
 * read_int, which gives 0 for anything unreadable, and edges are summed through saturated_sum.
 * Each get_ helper has a put_ counterpart that writes the same child element back, unless the
 * value is the kind that is not written. Action names are looked up in the action table first and
 * then in the older names. Channels map the words "default" and "active" to 0 and -1 and back.
 * Elements count their references and delete themselves when the last one is released.
 */
#include "skinxml/control.h"

#include "app/vocabulary/vocabulary.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <limits>

namespace dj::model {

namespace {

// One older name and the action it is read as; a trailing "*" makes the name a prefix.
struct OlderActionName {
    const char* name;
    int action;
};

// Names that older skin files use, looked at after the action table.
constexpr OlderActionName kOlderActionNames[] = {
    {"show_pannel", ACTION_show_panel},
    {"play_stutter", ACTION_play_pause},
    {"pause_stop", ACTION_pause},
    {"effect_activate", ACTION_toggle_effect},
    {"loop_move", ACTION_loop_shift},
    {"shift_loop", ACTION_loop_shift},
    {"effect_slider_1", ACTION_set_effect_param1},
    {"effect_slider_2", ACTION_set_effect_param2},
    {"effect_slider_3", ACTION_set_effect_param3},
    {"effect_slider_4", ACTION_set_effect_param4},
    {"effect_slider_5", ACTION_set_effect_param5},
    {"key_lock", ACTION_toggle_keylock},
    {"sample_volume*", ACTION_sample_volume},  // any name that begins with it
    {"sample_rec_loop", ACTION_sample_record},
    {"save_sample", ACTION_sample_save},
    {"sample_options", ACTION_sample_load},
};

// With origin 100, "+20" gives 120 and "20" gives 20. Every "+" in the text is removed, not only
// the first.
int coordinate(const QString& text, int origin)
{
    if (text.startsWith(QLatin1Char('+'))) {
        QString rest = text;
        rest.remove(QLatin1Char('+'));
        return control::saturated_sum(origin, control::read_int(rest));
    }
    return control::read_int(text);
}

QStringList actionNames()
{
    QStringList names;
    names.reserve(int(UIActions.size()));
    for (const UIActionRow& row : UIActions)
        names.append(QString::fromLatin1(row.name));
    return names;
}

}  // namespace

QRect control::get_geometry() const
{
    // The right and bottom edges are saturated, so a large size at a large position stays within
    // the int range.
    return saturated_rect(m_position.x(), m_position.y(), m_size.width(), m_size.height());
}

void control::add_ref()
{
    ++m_references;
}

void control::release()
{
    // A count that falls to 0, or below it, deletes the element, so elements must be made with
    // new.
    if (--m_references <= 0)
        delete this;
}

QSize control::get_size(const QDomElement& parent, const QString& name)
{
    const QDomElement child = parent.firstChildElement(name);
    if (child.isNull())
        return QSize(-1, -1);
    return QSize(read_int(child.attribute(QStringLiteral("width"))), read_int(child.attribute(QStringLiteral("height"))));
}

QPoint control::get_point(const QDomElement& parent, const QString& name) const
{
    const QDomElement child = parent.firstChildElement(name);
    if (child.isNull())
        return QPoint(-1, -1);
    // The origin is this element's position at the time of reading, so the result depends on what
    // the position was when this is called.
    return QPoint(coordinate(child.attribute(QStringLiteral("x")), m_position.x()),
                  coordinate(child.attribute(QStringLiteral("y")), m_position.y()));
}

QRect control::get_rect(const QDomElement& parent, const QString& name)
{
    const QDomElement child = parent.firstChildElement(name);
    if (child.isNull())
        return QRect();
    return saturated_rect(read_int(child.attribute(QStringLiteral("x"))), read_int(child.attribute(QStringLiteral("y"))),
                          read_int(child.attribute(QStringLiteral("width"))),
                          read_int(child.attribute(QStringLiteral("height"))));
}

void control::put_size(QDomDocument& document, QDomElement& parent, const QString& name, const QSize& size)
{
    // The default size (80, 40) is written; a size of (-1, -1), which is read when there is no
    // child, is not.
    if (size.width() <= 0 || size.height() <= 0)
        return;
    QDomElement child = document.createElement(name);
    child.setAttribute(QStringLiteral("width"), size.width());
    child.setAttribute(QStringLiteral("height"), size.height());
    parent.appendChild(child);
}

void control::put_point(QDomDocument& document, QDomElement& parent, const QString& name, const QPoint& point,
                        bool skip_negative)
{
    if (skip_negative && (point.x() < 0 || point.y() < 0))
        return;
    QDomElement child = document.createElement(name);
    child.setAttribute(QStringLiteral("x"), point.x());
    child.setAttribute(QStringLiteral("y"), point.y());
    parent.appendChild(child);
}

void control::put_rect(QDomDocument& document, QDomElement& parent, const QString& name, const QRect& rect)
{
    if (!rect.isValid())
        return;
    QDomElement child = document.createElement(name);
    child.setAttribute(QStringLiteral("x"), rect.left());
    child.setAttribute(QStringLiteral("y"), rect.top());
    // The width is right - left + 1, in 64 bits; left 10 and right 19 give 10.
    child.setAttribute(QStringLiteral("width"), saturated_sum(rect.right(), -qint64(rect.left()), 1));
    child.setAttribute(QStringLiteral("height"), saturated_sum(rect.bottom(), -qint64(rect.top()), 1));
    parent.appendChild(child);
}

void control::get_control_geometry(const QDomElement& element)
{
    m_size = get_size(element, QStringLiteral("size"));
    // Size is read first; pos is read while m_position still holds the earlier position, which is
    // the origin that "+" coordinates add to.
    m_position = get_point(element, QStringLiteral("pos"));
}

void control::put_control_geometry(QDomDocument& document, QDomElement& element) const
{
    put_size(document, element, QStringLiteral("size"), m_size);
    put_point(document, element, QStringLiteral("pos"), m_position, true);
}

int control::get_action_id(const QString& name)
{
    if (name.isEmpty())
        return ACTION_nothing;
    for (const UIActionRow& row : UIActions) {
        // Rows whose value is "nothing" are skipped, so a name can only match a row with a real
        // action.
        if (row.value != ACTION_nothing && name == QLatin1String(row.name))
            return row.value;
    }
    for (const OlderActionName& older : kOlderActionNames) {
        const QLatin1String text(older.name);
        // "sample_volume_2" matches "sample_volume*" as a prefix. The first matching entry wins,
        // so order matters where names overlap.
        if (text.endsWith(QLatin1Char('*')) ? name.startsWith(text.chopped(1)) : name == text)
            return older.action;
    }
    return ACTION_nothing;
}

QString control::action_name(int action)
{
    // The table is indexed by the action number, so an out-of-range action is named as "nothing"
    // rather than read out of bounds.
    if (action < 0 || action >= int(UIActions.size()))
        action = ACTION_nothing;
    return QString::fromLatin1(UIActions[std::size_t(action)].name);
}

dj::editor::ed_control_atribute control::action_atribute(const QString& name, int action)
{
    // The name list is built once, on first use, and shared by every later call.
    static const QStringList names = actionNames();
    return dj::editor::ed_control_atribute::enumeration(name, action, names);
}

int control::read_channel(const QDomElement& element, bool chann_only)
{
    QString text = element.attribute(QStringLiteral("chann"));
    // A non-empty "chann" wins over "chan"; an empty "chann" counts as absent.
    if (text.isEmpty() && !chann_only)
        text = element.attribute(QStringLiteral("chan"));
    if (text == QLatin1String("default"))
        return 0;
    if (text == QLatin1String("active"))
        return -1;
    // A missing or unreadable channel gives 0, the same as "default".
    return read_int(text);
}

void control::write_channel(QDomElement& element, int channel)
{
    QString text = QString::number(channel);
    // Writing -1 and 0 as words makes them read back through the word checks in read_channel.
    if (channel == -1)
        text = QStringLiteral("active");
    else if (channel == 0)
        text = QStringLiteral("default");
    element.setAttribute(QStringLiteral("chann"), text);
}

dj::editor::ed_control_atribute control::channel_atribute(int channel)
{
    return dj::editor::ed_control_atribute(QStringLiteral("chann"), channel);
}

int control::read_int(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // Texts that do not parse, including numbers outside the int range, give 0 and not a partial
    // value.
    return ok ? value : 0;
}

int control::saturated_sum(qint64 a, qint64 b, qint64 c)
{
    // Three int-sized terms cannot overflow 64 bits.
    const qint64 sum = a + b + c;
    // 2147483647 + 1 gives 2147483647, not a wrapped negative number.
    return int(std::clamp<qint64>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QRect control::saturated_rect(int left, int top, int width, int height)
{
    // Left 10 and width 20 give a right edge of 10 + 20 - 1 = 29, matching QRect's inclusive
    // edges.
    return QRect(QPoint(left, top), QPoint(saturated_sum(left, width, -1), saturated_sum(top, height, -1)));
}

}  // namespace dj::model
