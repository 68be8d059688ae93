// SPDX-License-Identifier: MIT
#include "view/winsys/qt/start/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "view/winsys/qt/windows/convert.h"

namespace winsys {
namespace {

bool IsPlainLocale(const QString& name) {
    return name == u"C" || name.startsWith(u"C.") || name.startsWith(u"C@") || name == u"POSIX";
}

// Loads the catalogue `prefix`_LANG.qm for the best of the locale's
// languages that has one, and installs it.
bool Install(const QString& prefix, const QString& dir, QStringList& files) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale::system(), prefix, QStringLiteral("_"), dir) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    files.append(translator->filePath());
    return true;
}

} // namespace

MessagesLocale MessagesLocaleFromEnvironment() {
    return {qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_MESSAGES"),
            qEnvironmentVariable("LANG")};
}

bool TranslatesIn(const MessagesLocale& locale) {
    const QString& name = !locale.lcAll.isEmpty()        ? locale.lcAll
                          : !locale.lcMessages.isEmpty() ? locale.lcMessages
                                                         : locale.lang;
    return !name.isEmpty() && !IsPlainLocale(name);
}

QStringList InstallTranslations(const QString& programDir) {
    QStringList files;
    // Under C the program speaks English whatever LANGUAGE says, as gettext
    // does; the toolkit would take LANGUAGE's first language.
    if (!TranslatesIn(MessagesLocaleFromEnvironment()))
        return files;
    // The last installed is asked first: the program's own words before the
    // toolkit's.
    Install(QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath), files);
    Install(QStringLiteral("velmora"), programDir, files);
    return files;
}

QString Translated(std::u16string_view english) {
    if (english.empty())
        return {};
    const QByteArray key = ToQString(english).toUtf8();
    return QCoreApplication::translate(kTranslationContext, key.constData());
}

} // namespace winsys
