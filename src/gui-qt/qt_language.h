// Qt's own texts (the buttons of message boxes, the file dialogs) in the window's
// language: the language codes of the catalogue mapped to Qt's translations.
#pragma once

#include <string>

/// The Qt locale name of a catalogue language code ("DE" -> "de", "SP" -> "es", ...);
/// "" for an unknown code.
std::string QtLocaleForLanguage(const std::string& code);

/// Installs Qt's translation for the language code (once per change; English and
/// unknown codes leave Qt's own English). Returns true when a translation is in force.
bool FollowLanguage(const std::string& code);
