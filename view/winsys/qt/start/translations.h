// SPDX-License-Identifier: MIT
// The program's texts in the user's language. The layer hands the backend its
// texts in English, from the program's resources; the backend shows each as
// the translation catalogues of the program and of the toolkit have it, by
// the English text itself, so a text no catalogue knows shows as it is.
#pragma once

#include <QString>
#include <QStringList>

#include <string_view>

namespace winsys {

// The context every text of the program is translated in.
inline constexpr char kTranslationContext[] = "Velmora";

// The messages' locale as gettext reads it, LC_ALL before LC_MESSAGES before
// LANG, and whether texts are translated in it: not in C and POSIX (C.UTF-8
// among them), where LANGUAGE is not read either, nor where none is set.
struct MessagesLocale {
    QString lcAll, lcMessages, lang;
};
MessagesLocale MessagesLocaleFromEnvironment();
bool TranslatesIn(const MessagesLocale& locale);

// Installs, for the system locale's languages, the toolkit's own catalogue
// (qtbase_LANG.qm, as Debian's qt6-translations-l10n ships it) and the
// program's (velmora_LANG.qm in `programDir`), where they exist and the
// environment asks for translated texts. Its layout direction then follows
// the catalogues, as the toolkit's does. Returns the catalogues' files.
QStringList InstallTranslations(const QString& programDir);

// The text in the user's language; a plain copy where no catalogue has it.
QString Translated(std::u16string_view english);

} // namespace winsys
