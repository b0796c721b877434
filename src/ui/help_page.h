// Which page of the HTML guide the Hilfe menu opens: the guide of the language in
// force, English where a language has no guide yet.
#pragma once

#include <string>

/// The guide's folder name for a language code of the program state ("DE" -> "de",
/// "EN" -> "en", "RU" -> "ru", "SP" -> "es", "F" -> "fr", "I" -> "it"; letter case
/// ignored); "" for a code the program does not know.
std::string GuideFolderOfLanguage(const std::string& languageCode);

/// The page to open for the help start page helpFile (".../help/index.html") in the
/// given language: "<help folder>/<language folder>/index.html" when that file
/// exists, else the English guide "<help folder>/en/index.html" when it exists, else
/// helpFile itself. "" stays "".
std::string HelpPageForLanguage(const std::string& helpFile, const std::string& languageCode);
