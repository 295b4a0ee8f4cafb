/*
 * Keeps one translator installed in the application, tracked by a file-scope QPointer; each call
 * removes and deletes the previous one before loading the next. English loads the window's
 * built-in catalogue from resources, and Chinese loads Qt's own qtbase zh_CN file from Qt's
 * translations folder.
 */
#include "ui/text/window_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include "common/interface_language.h"

namespace pixmerle::ui {
namespace {

// The one translator installed by the last call.
QPointer<QTranslator> installed;

}  // namespace

bool install_window_language(QCoreApplication& application, Language language) {
    // The QPointer turns null if the translator was deleted elsewhere, for example with the
    // application, so the removal is skipped then.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    auto* translator = new QTranslator(&application);
    // The window's English is built in (qt_add_translations, resource prefix /i18n).
    const bool loaded = language == Language::English
                            ? translator->load(QStringLiteral(":/i18n/pixmerle_en.qm"))
                            : translator->load(QLocale(QLocale::Chinese, QLocale::China),
                                               QStringLiteral("qtbase"), QStringLiteral("_"),
                                               QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // The previous translator is already gone at this point, so a failed load leaves no translator
    // installed.
    if (!loaded) {
        delete translator;
        return false;
    }
    installed = translator;
    return QCoreApplication::installTranslator(translator);
}

Language use_window_language(QCoreApplication& application,
                             const std::optional<std::string>& setting) {
    const Language language = use_language(chosen_language(setting));
    // The install result is not checked; the chosen language is returned either way.
    install_window_language(application, language);
    return language;
}

}  // namespace pixmerle::ui
