// The language the desktop asks for, and the small per-user settings file in which
// the window remembers the technician's choices from one start to the next.
#pragma once

#include <functional>
#include <string>
#include <string_view>

/// Looks up an environment variable; nullptr when it is not set (std::getenv's shape).
using TEnvironmentLookup = std::function<const char*(const char*)>;

/// The catalogue code of a locale name ("de_DE.UTF-8" -> "DE", "es" -> "SP",
/// "fr_CA" -> "F"); "" for a locale of another language, "C" and "POSIX".
std::string LanguageCodeForLocale(std::string_view locale);

/// The catalogue code of the messages locale the environment names, in the POSIX
/// order: the first non-empty of LC_ALL, LC_MESSAGES and LANG decides; "" when that
/// one names no language of the catalogue, or none is set.
std::string LanguageCodeFromEnvironment(const TEnvironmentLookup& environment);

/// Whether code is one of the six catalogue codes (exact spelling).
bool IsLanguageCode(std::string_view code);

/// The settings file: $XDG_CONFIG_HOME/kavo-programmer/settings.conf, or
/// $HOME/.config/kavo-programmer/settings.conf; "" when neither is usable.
std::string UserSettingsPath(const TEnvironmentLookup& environment);

/// The value of key in the settings file ("key=value" lines); "" when the file, the
/// key or a readable value is missing. A broken or unreadable file reads as empty.
std::string ReadUserSetting(const std::string& path, std::string_view key);

/// Sets key to value in the settings file, keeping its other lines; creates the file
/// and its folder. false when it cannot be written, or when a file is there that
/// cannot be read (far too large, no permission): the old file then stays whole.
bool WriteUserSetting(const std::string& path, std::string_view key, std::string_view value);

/// The settings key of the window's language.
inline constexpr std::string_view kLanguageSetting = "language";

/// The settings key of the port the technician chose last (its name without the
/// device text: "ttyUSB1", "/dev/ttyS4").
inline constexpr std::string_view kPortSetting = "port";

/// The settings key of the pacing of the dialogue: "answer" for answer pacing, anything
/// else (or none) for the tick pacing.
inline constexpr std::string_view kPacingSetting = "pace";
