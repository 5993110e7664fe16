#include "frontends/qt/Language.h"

#include <QCoreApplication>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include <langinfo.h>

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

std::string UseUtf8Locale() {
    const auto utf8 = [] {
        if (!std::setlocale(LC_ALL, ""))
            return false;
        const char* set = nl_langinfo(CODESET);
        return strcasecmp(set, "UTF-8") == 0 || strcasecmp(set, "utf8") == 0;
    };
    if (utf8())
        return {};
    // The character type's setting, as the C library reads it.
    std::string ctype;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            ctype = v;
            break;
        }
    }
    const std::string base = ctype.substr(0, ctype.find_first_of(".@"));
    const char* all = std::getenv("LC_ALL");
    const std::string before = all ? all : "";
    std::string chosen;
    for (const std::string& candidate : {base + ".UTF-8", std::string("C.UTF-8")}) {
        if (candidate == ".UTF-8" || candidate == "POSIX.UTF-8")
            continue;
        setenv("LC_ALL", candidate.c_str(), 1);
        if (utf8()) {
            chosen = candidate;
            break;
        }
    }
    if (chosen.empty()) { // none to be had: as it was, and Qt says what it does
        if (all)
            setenv("LC_ALL", before.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    std::setlocale(LC_ALL, "C"); // Qt sets the process's locale from the environment itself
    return chosen;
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
