#pragma once
// A rectangle of the skin that accepts files dropped on it: its channel says
// where a dropped file goes, its id is the number its view keeps.
#include "skinxml/control.h"

namespace dj::model {

class dropzone : public control {
public:
    dropzone();

    void load(const QDomElement& element) override;
    QDomElement save(QDomDocument& document) override;
    QList<dj::editor::ed_control_atribute> get_all_atributes() override;
    void set_atribute(const QString& name, const QVariant& value) override;
    control* copy() const override;

    int channel() const { return m_channel; }
    int id() const { return m_id; }

protected:
    ~dropzone() override = default;

private:
    int m_channel = 0;
    int m_id = 0;  // what a missing "id" reads as
};

}  // namespace dj::model
