// The window's texts (those of ui/, update/ and app/): written once in the code in
// Chinese, which is their Qt Linguist source text, all in the one context "Pixmerle";
// their English is in translations/pixmerle_en.ts, built into the program
// (ui/text/window_language.h). A text the code writes in place is WindowText::tr("…"); one kept
// as a constant is marked QT_TRANSLATE_NOOP("Pixmerle", "…") and read with
// WindowText::tr(constant).
#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <string>

namespace pixmerle::ui {

class WindowText {
    Q_DECLARE_TR_FUNCTIONS(Pixmerle)

  public:
    // tr() in UTF-8, for the texts that go below the window (message boxes, errors).
    static std::string utf8(const char* source) { return tr(source).toStdString(); }
    // Names listed in a sentence: "WebP、HEIC、AVIF", "WebP, HEIC, AVIF".
    static QString listed(const QStringList& names) { return names.join(tr("、")); }
};

}  // namespace pixmerle::ui
