#include "ui/name_filters.h"

#include "i18n/translated_text.h"
#include "ui/qt_text.h"

namespace talveros {

QStringList qtNameFilters(std::string_view windowsFilter) {
    const QStringList parts = i18n::translatedText(windowsFilter).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            if (trimmed == QStringLiteral("*.*") || trimmed == QStringLiteral("*")) {
                patterns = QStringList{QStringLiteral("*")};
                break;
            }
            for (const QString& variant : {trimmed, trimmed.toUpper(), trimmed.toLower()}) {
                if (!patterns.contains(variant)) {
                    patterns.append(variant);
                }
            }
        }
        if (!description.isEmpty() && !patterns.isEmpty()) {
            filters.append(description + QStringLiteral(" (") + patterns.join(u' ') + u')');
        }
    }
    return filters;
}

} // namespace talveros
