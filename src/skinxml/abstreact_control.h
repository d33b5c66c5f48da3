#pragma once
// The interface of every element of an XML skin document, and of the
// document itself as the element of its top <skin> element: read yourself
// from your XML element, write yourself into a new one, list and set your
// attributes, give your rectangle, copy yourself, and count references.
#include "skinxml/ed_control_atribute.h"

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

namespace dj::model {

class control;

class abstreact_control {
public:
    virtual ~abstreact_control() = default;

    // Reads the element's settings from its XML element.
    virtual void load(const QDomElement& element) = 0;
    // A new XML element of `document`, named after the element's kind and
    // holding its settings; the caller appends it where it belongs.
    virtual QDomElement save(QDomDocument& document) = 0;
    // The element's attributes as a tree of records, made anew on each call.
    virtual QList<dj::editor::ed_control_atribute> get_all_atributes() = 0;
    // Sets one attribute by its name; an unknown name changes nothing.
    virtual void set_atribute(const QString& name, const QVariant& value) = 0;
    virtual QRect get_geometry() const = 0;
    // A new element of the same kind with the same settings, holding one
    // reference owned by the caller; null where the kind has no copies.
    virtual control* copy() const = 0;
    virtual void add_ref() = 0;
    // Gives a reference back; the last one destroys the element.
    virtual void release() = 0;
};

}  // namespace dj::model
