// The language the window shows. The game's texts stay Japanese in the game layer; the view
// passes each one through Qt's translator (context "Quendle2") where it reaches the screen.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace qtv {

enum class Language { Japanese, English };

// Chosen once at start-up, before the window is built.
void SetLanguage(Language l);
Language CurrentLanguage();

// The language a player asks for: `option` is the value of --lang ("en", "ja"; empty when
// not given); without it, the user's preferred UI languages in order (as
// QLocale::system().uiLanguages() gives them, which follows LANGUAGE): Japanese when Japanese
// comes before English there, English otherwise. Nothing for an unknown --lang value.
std::optional<Language> ChooseLanguage(const QString& option, const QStringList& preferred);

// A game text as the screen shows it: its translation, or the text itself.
QString Tr(const std::string& text);
QString Tr(const char* text);

// The family of the window's font for the current language.
QString UiFontFamily();

} // namespace qtv
