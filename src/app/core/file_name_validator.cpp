/*
 * Cleans file-name input in place instead of rejecting it, so a typed or pasted name is never
 * refused.
 */
#include "app/core/file_name_validator.h"

namespace dj {

namespace {

bool isAllowed(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
        || u == u'.' || u == u'_' || u == u'-';
}

} // namespace

QValidator::State QFNameValidator::validate(QString& input, int& position) const
{
    // Walks backwards so that each removal leaves the indices still to visit unchanged.
    for (qsizetype i = input.size() - 1; i >= 0; --i) {
        if (!isAllowed(input.at(i)))
            input.remove(i, 1);
    }
    // Removals can leave the cursor past the end of the text, so it is clamped to the new length.
    if (position > input.size())
        position = int(input.size());
    return Acceptable;
}

} // namespace dj

#include "moc_file_name_validator.cpp"
