#pragma once
// Texts between the core and the widgets: the core's texts are UTF-8 (the program's own) or CP936
// (what the fan stores); the widgets hold QString.
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace talveros {

QString fromUtf8(std::string_view utf8);
QString fromCp936(std::string_view cp936);
std::string toUtf8(const QString& text);
// nullopt when the text holds a character CP936 lacks.
std::optional<std::string> toCp936(const QString& text);

} // namespace talveros
