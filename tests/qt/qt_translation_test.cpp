// SPDX-License-Identifier: MIT
// The program's texts in the user's language, on the offscreen platform: the
// hint box, the window's title and menu, the About box and the names screen
// readers give the picture and its buttons. Built once per locale, which the
// test's environment sets (LANG, with LOCPATH to locales made for the tests),
// so the catalogues are chosen as the program chooses them at start. Under C,
// C.UTF-8 and English every text is the English of the resources, as it was
// before there were catalogues. Every text the program has translated is in
// every catalogue.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "app/velmoradlg.h"
#include "res/resource.h"
#include "tests/qt/dialog_run.h"
#include "view/winsys/qt/start/translations.h"
#include "view/winsys/qt/windows/backend.h"
#include "view/winsys/qt/windows/client_widget.h"
#include "view/winsys/qt/windows/native_window.h"

// Failures show the texts themselves.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

struct Texts {
    const char* hint;
    const char* close;
    const char* about;
    const char* aboutTitle;
    const char* aboutText;
    const char* aboutButton;
    const char* aboutIcon;
    const char* picture;
    const char* firstButton;
    const char* lastButton;
};

// The English is the program's as it was before it was translated, in C and
// in English alike.
const Texts kEnglish = {"To use the buttons keep those down.",
                        "&Close",
                        "&About Velmora...",
                        "About Velmora",
                        "Velmora, Version 1.0",
                        "OK",
                        "Velmora icon",
                        "Velmora picture",
                        "Move along x, minus",
                        "Rotate in zy, plus"};
const std::map<std::string, Texts> kExpected = {
    {"C", kEnglish},
    {"en", kEnglish},
    {"de",
     {"Halten Sie die Knöpfe gedrückt, um sie zu benutzen.", "&Schließen", "Ü&ber Velmora...",
      "Über Velmora", "Velmora, Version 1.0", "OK", "Symbol von Velmora", "Bild von Velmora",
      "Entlang x verschieben, minus", "In zy drehen, plus"}},
    {"fr",
     {"Pour utiliser les boutons, maintenez-les enfoncés.", "&Fermer", "À &propos de Velmora...",
      "À propos de Velmora", "Velmora, version 1.0", "OK", "Icône de Velmora", "Image de Velmora",
      "Déplacer le long de x, moins", "Tourner dans zy, plus"}},
};

const Texts& Expected() {
    return kExpected.at(VELMORA_TEST_LANGUAGE);
}

// Asked before every other catalogue, it knows no text: it only keeps the
// English of each text the program has translated.
class RecordingTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (QByteArrayView(context) == winsys::kTranslationContext)
            asked.insert(QString::fromUtf8(source));
        return {};
    }
    mutable QSet<QString> asked;
};

using qttest::Await;
using qttest::Shown;

class QtTranslationTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // As the program does at start, from the environment the test runs in.
        s_catalogues = new QStringList(winsys::InstallTranslations(VELMORA_TEST_TRANSLATIONS));
        s_recorder = new RecordingTranslator;
        QCoreApplication::installTranslator(s_recorder);
    }

    static QStringList* s_catalogues;
    static RecordingTranslator* s_recorder;
    qttest::BackendInUse m_inUse;
    winsys::QtBackend& backend = m_inUse.backend;

private:
};

QStringList* QtTranslationTest::s_catalogues = nullptr;
RecordingTranslator* QtTranslationTest::s_recorder = nullptr;

TEST_F(QtTranslationTest, TheProgramsCataloguesAreTakenForTheLocaleAlone) {
    const QString language = QStringLiteral(VELMORA_TEST_LANGUAGE);
    QStringList own;
    for (const QString& file : *s_catalogues)
        if (QFileInfo(file).fileName().startsWith(u"velmora_"))
            own.append(QFileInfo(file).fileName());
    const QString catalogue = QStringLiteral("velmora_%1.qm").arg(language);
    if (language == u"C") {
        EXPECT_TRUE(s_catalogues->isEmpty()) << s_catalogues->join(u' ').toStdString();
    } else if (QFileInfo::exists(QStringLiteral(VELMORA_TEST_TRANSLATIONS "/") + catalogue)) {
        EXPECT_EQ(own, QStringList{catalogue});
    } else {
        EXPECT_TRUE(own.isEmpty()) << own.join(u' ').toStdString();
    }
    // The toolkit's own words too, where Debian's translations are installed
    // (its English catalogue has no word to install).
    const QString toolkit = QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                            QStringLiteral("/qtbase_%1.qm").arg(language);
    if (language != u"C" && language != u"en" && QFileInfo::exists(toolkit)) {
        EXPECT_TRUE(s_catalogues->contains(toolkit)) << s_catalogues->join(u' ').toStdString();
    }
    // None of these languages is written right to left.
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

TEST_F(QtTranslationTest, TheWindowsShowTheTextsOfTheLocale) {
    const Texts& want = Expected();
    CMyVelmoraDlg dlg;
    Await(Shown<QMessageBox>(nullptr), [&want](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        EXPECT_EQ(box->text(), QString::fromUtf8(want.hint));
        box->button(QMessageBox::Ok)->click();
    });
    Await([&dlg] { return qttest::FocusedPicture(dlg); },
          [&dlg, &want](QWidget* client) {
              auto& window = *static_cast<winsys::QtNativeWindow*>(dlg.Native());
              EXPECT_EQ(window.Widget()->windowTitle(), QStringLiteral("Velmora"));
              // The picture keeps its direction in every language.
              EXPECT_EQ(client->layoutDirection(), Qt::LeftToRight);

              QMenu* menu = window.SystemMenu();
              ASSERT_NE(menu, nullptr);
              emit menu->aboutToShow();
              const QList<QAction*> entries = menu->actions();
              ASSERT_EQ(entries.size(), 3);
              EXPECT_EQ(entries[0]->text(), QString::fromUtf8(want.close));
              EXPECT_EQ(entries[0]->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
              EXPECT_TRUE(entries[1]->isSeparator());
              EXPECT_EQ(entries[2]->text(), QString::fromUtf8(want.about));

              QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(client);
              ASSERT_NE(picture, nullptr);
              ASSERT_EQ(picture->childCount(), 12);
              EXPECT_EQ(picture->text(QAccessible::Name), QString::fromUtf8(want.picture));
              EXPECT_EQ(picture->child(0)->text(QAccessible::Name),
                        QString::fromUtf8(want.firstButton));
              EXPECT_EQ(picture->child(11)->text(QAccessible::Name),
                        QString::fromUtf8(want.lastButton));

              Await(Shown(nullptr), [&want](QWidget* box) {
                  EXPECT_EQ(box->windowTitle(), QString::fromUtf8(want.aboutTitle));
                  const QList<QLabel*> labels = box->findChildren<QLabel*>();
                  const auto text = std::find_if(labels.begin(), labels.end(),
                                                 [](QLabel* l) { return !l->text().isEmpty(); });
                  ASSERT_NE(text, labels.end());
                  EXPECT_EQ((*text)->text(), QString::fromUtf8(want.aboutText));
                  QPushButton* ok = box->findChild<QPushButton*>();
                  ASSERT_NE(ok, nullptr);
                  EXPECT_EQ(ok->text(), QString::fromUtf8(want.aboutButton));
                  // Left to right, the icon stands left of the text.
                  QLabel* icon = *std::find_if(labels.begin(), labels.end(),
                                               [](QLabel* l) { return l->text().isEmpty(); });
                  EXPECT_LT(icon->geometry().right(), (*text)->geometry().left());
                  // A screen reader reads the icon by its name.
                  EXPECT_EQ(icon->accessibleName(), QString::fromUtf8(want.aboutIcon));
                  ok->click();
              });
              dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
              dlg.EndDialog(IDOK);
          });
    EXPECT_EQ(dlg.DoModal(), IDOK);

    // What the windows asked to have translated, each catalogue of the build
    // has, so that no text falls back to English in one language alone.
    ASSERT_FALSE(s_recorder->asked.isEmpty());
    const QDir dir(QStringLiteral(VELMORA_TEST_TRANSLATIONS));
    const QStringList files = dir.entryList({QStringLiteral("velmora_*.qm")}, QDir::Files);
    ASSERT_GE(files.size(), 2) << "the catalogues are missing from " << dir.path().toStdString();
    for (const QString& file : files) {
        QTranslator catalogue;
        ASSERT_TRUE(catalogue.load(dir.filePath(file))) << file.toStdString();
        for (const QString& english : std::as_const(s_recorder->asked))
            EXPECT_FALSE(
                catalogue.translate(winsys::kTranslationContext, english.toUtf8().constData())
                    .isEmpty())
                << file.toStdString() << " lacks \"" << english.toStdString() << '"';
    }
}

#ifdef VELMORA_TEST_LOCALE_RULE
// Whether the environment asks for translated texts, as gettext reads it.
TEST(TranslationLocale, CAndPosixKeepTheEnglishWhateverComesAfterThem) {
    struct Case {
        winsys::MessagesLocale locale;
        bool translates;
    };
    const Case cases[] = {
        {{"", "", ""}, false},
        {{"", "", "C"}, false},
        {{"", "", "C.UTF-8"}, false},
        {{"", "", "POSIX"}, false},
        {{"", "", "de_DE.UTF-8"}, true},
        {{"", "", "en_US.UTF-8"}, true},
        {{"C", "", "de_DE.UTF-8"}, false},
        {{"", "C.UTF-8", "fr_FR.UTF-8"}, false},
        {{"", "fr_FR.UTF-8", "C"}, true},
        {{"de_DE.UTF-8", "C", "C"}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(winsys::TranslatesIn(c.locale), c.translates)
            << c.locale.lcAll.toStdString() << '/' << c.locale.lcMessages.toStdString() << '/'
            << c.locale.lang.toStdString();
}
#endif

} // namespace
