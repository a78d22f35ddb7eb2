#include "ui/qt_text.h"

#include "protocol/text_codec.h"

namespace talveros {

QString fromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString fromCp936(std::string_view cp936) {
    return fromUtf8(cp936ToUtf8(cp936));
}

std::string toUtf8(const QString& text) {
    return text.toStdString();
}

std::optional<std::string> toCp936(const QString& text) {
    return utf8ToCp936(toUtf8(text));
}

} // namespace talveros
