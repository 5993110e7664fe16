#include "platform/qt/Language.h"

#include <QCoreApplication>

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

std::optional<Language> ChooseLanguage(const QString& option, const QStringList& preferred) {
    if (option == QStringLiteral("en"))
        return Language::English;
    if (option == QStringLiteral("ja"))
        return Language::Japanese;
    if (!option.isEmpty())
        return std::nullopt;
    // "ja", "ja-JP", "en-GB", ...: the first of the two that the user lists wins.
    for (const QString& l : preferred) {
        const QString base = l.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
        if (base.compare(QStringLiteral("ja"), Qt::CaseInsensitive) == 0)
            return Language::Japanese;
        if (base.compare(QStringLiteral("en"), Qt::CaseInsensitive) == 0)
            return Language::English;
    }
    return Language::English;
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
