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

// Qt needs a UTF-8 character type and, from Qt 6.5 on, says in four lines at every start that
// it switched to one when the environment's is not (LANG unset, C, or a locale that is not
// generated). Called once the game's language is chosen and before Qt starts: when the
// environment's locale is no UTF-8 one, LC_ALL becomes its UTF-8 form where that exists
// (ja_JP.eucJP -> ja_JP.UTF-8), C.UTF-8 otherwise. The value set, or "" when nothing changed.
std::string UseUtf8Locale();

// A game text as the screen shows it: its translation, or the text itself.
QString Tr(const std::string& text);
QString Tr(const char* text);

// The family of the window's font for the current language.
QString UiFontFamily();

} // namespace qtv
