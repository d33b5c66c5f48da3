#pragma once
// A text zone of a skin: the channel whose state it shows, a shape mask
// that buttons also have, whether it is edited in place as a BPM value and
// shown in capitals, and its text lines (five once read from a file).
#include "skinxml/control.h"
#include "ui/elements/types/text_line/text_info.h"

#include <QtCore/QList>

namespace dj::model {

class textzone : public control {
public:
    // The lines a file gives a zone: "text1" to "text5".
    static constexpr int kLinesInFile = 5;

    textzone();

    void load(const QDomElement& element) override;
    QDomElement save(QDomDocument& document) override;
    QList<dj::editor::ed_control_atribute> get_all_atributes() override;
    void set_atribute(const QString& name, const QVariant& value) override;
    control* copy() const override;

    int channel() const { return m_channel; }
    QPoint mask() const { return m_mask; }
    QRect mask_rect() const { return m_mask_rect; }
    bool elliptic() const { return m_elliptic; }
    bool editable() const { return m_editable; }
    bool capslock() const { return m_capslock; }
    // Line n of the file is lines()[n - 1]; a zone never read has none.
    const QList<dj::text_info>& lines() const { return m_lines; }
    // The lines of a zone made in code (a button's caption, for instance).
    void set_lines(const QList<dj::text_info>& lines) { m_lines = lines; }

protected:
    ~textzone() override = default;

private:
    void set_line_atribute(const QString& name, const QVariant& value);

    int m_channel = 0;
    QPoint m_mask{-1, -1};
    QRect m_mask_rect;
    bool m_elliptic = false;
    bool m_editable = false;
    bool m_capslock = false;
    QList<dj::text_info> m_lines;
};

}  // namespace dj::model
