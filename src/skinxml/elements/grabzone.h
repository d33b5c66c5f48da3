#pragma once
// A bare rectangle of the skin: nothing but its size and position.
#include "skinxml/control.h"

namespace dj::model {

class grabzone : public control {
public:
    grabzone();

    void load(const QDomElement& element) override;
    QDomElement save(QDomDocument& document) override;
    QList<dj::editor::ed_control_atribute> get_all_atributes() override;
    void set_atribute(const QString& name, const QVariant& value) override;
    control* copy() const override;

protected:
    ~grabzone() override = default;
};

}  // namespace dj::model
