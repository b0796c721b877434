/*
 * Maps a language code, in either letter case, to a Qt locale and keeps at most one translator
 * installed, held in function statics and exchanged when the locale changes.
 */
#include "gui-qt/qt_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cctype>
#include <memory>

std::string QtLocaleForLanguage(const std::string& code) {
  std::string upper;
  for (char c : code) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Pair {
    const char* code;
    const char* locale;
  };
  static const Pair pairs[] = {{"DE", "de"}, {"EN", "en"}, {"RU", "ru"},
                               {"SP", "es"}, {"F", "fr"},  {"I", "it"}};
  for (const Pair& pair : pairs) {
    if (upper == pair.code) return pair.locale;
  }
  return "";
}

bool FollowLanguage(const std::string& code) {
  static std::string current;
  static std::unique_ptr<QTranslator> translator;
  const std::string locale = QtLocaleForLanguage(code);
  if (locale == current) return translator != nullptr;
  // Noted before loading, so a missing translation file is not looked for again at each refresh
  // that calls this with the same language.
  current = locale;
  if (translator) {
    QCoreApplication::removeTranslator(translator.get());
    translator.reset();
  }
  if (locale.empty() || locale == "en") return false;
  auto next = std::make_unique<QTranslator>();
  if (!next->load(QStringLiteral("qtbase_") + QString::fromStdString(locale),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  QCoreApplication::installTranslator(next.get());
  // installTranslator does not take ownership; the static pointer keeps the translator alive.
  translator = std::move(next);
  return true;
}
