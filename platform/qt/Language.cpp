#include "platform/qt/Language.h"

#include <QCoreApplication>

#include <cstdlib>

namespace qtv {

namespace {
Language g_language = Language::Japanese;
}

void SetLanguage(Language l) {
    g_language = l;
}

Language CurrentLanguage() {
    return g_language;
}

std::optional<Language> ChooseLanguage(const QString& option) {
    if (option == QStringLiteral("en"))
        return Language::English;
    if (option == QStringLiteral("ja"))
        return Language::Japanese;
    if (!option.isEmpty())
        return std::nullopt;
    // The locale that decides messages: the first of these that is set and not empty.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v)
            return QString::fromLocal8Bit(v).startsWith(QStringLiteral("en")) ? Language::English
                                                                              : Language::Japanese;
    }
    return Language::Japanese;
}

QString Tr(const char* text) {
    return QCoreApplication::translate("Quendle2", text);
}

QString Tr(const std::string& text) {
    return Tr(text.c_str());
}

QString UiFontFamily() {
    // The design font (shown with IPA P Gothic) for Japanese; a sans serif made for Latin
    // text for English.
    return g_language == Language::English ? QStringLiteral("Liberation Sans")
                                           : QStringLiteral("ＭＳ Ｐゴシック");
}

} // namespace qtv
