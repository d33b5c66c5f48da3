#pragma once
// Validator for line edits that take a file name: keeps only ASCII letters,
// ASCII digits, ".", "_" and "-".

#include <QValidator>

namespace dj {

class QFNameValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;

    // Removes every other character; the result is always acceptable.
    State validate(QString& input, int& position) const override;
};

} // namespace dj
