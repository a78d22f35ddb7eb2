#pragma once
// Refuses what the fan's code page cannot store, so an edit whose text goes to the fan never holds a
// character that would be lost on the way (typing or pasting such a character does nothing).
#include <QValidator>

namespace talveros {

class Cp936Validator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

} // namespace talveros
