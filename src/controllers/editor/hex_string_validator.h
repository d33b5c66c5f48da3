#pragma once
// The send line of the MIDI monitor: up to three bytes of two hexadecimal
// digits separated by single blanks (8 characters when full). The blank
// between two bytes is put in when the third digit is typed, a typed blank
// is dropped; anything else is refused. Never answers Intermediate.
#include <QtGui/QValidator>

namespace dj {

class HexStringValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override;
};

}  // namespace dj
