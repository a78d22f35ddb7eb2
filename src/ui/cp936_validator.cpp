#include "ui/cp936_validator.h"

#include "ui/qt_text.h"

namespace talveros {

QValidator::State Cp936Validator::validate(QString& input, int& /*position*/) const {
    return toCp936(input) ? Acceptable : Invalid;
}

} // namespace talveros
