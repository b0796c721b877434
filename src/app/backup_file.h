// Backups of a handset's settings before it is written: the naming rule and the way a
// name is taken, shared by the window (its first write of a connection) and
// kavo-cli apply --backup-dir.
#pragma once

#include <string>
#include <string_view>

#include "ui/user_settings.h"

namespace backup_file {

/// The backup's name: "config_" + the digits of the handset's full serial number as the
/// window shows it (manufacturer code and serial number, 12 digits) + ".xml", so that
/// two handsets with the same serial number from two makers never share one; without
/// digits, the window's proposal for that serial number ("config_%07d.xml").
std::string Name(std::string_view serialText, long serialNumber);

/// Takes a name in folder for a new backup: never an earlier one's, the same handset
/// twice gets "_2", "_3"... The name is taken by creating the file (owner only, never
/// through a link), so two cradles at once, or two programs, never pick the same one.
/// The path of the new, empty file; "" with `error` set when the folder takes no file.
std::string Reserve(const std::string& folder, const std::string& proposed, std::string& error);

/// The window's backup folder: $XDG_DATA_HOME/kavo-programmer/backups, or
/// $HOME/.local/share/kavo-programmer/backups; "" when neither is usable.
std::string UserFolder(const TEnvironmentLookup& environment);

}  // namespace backup_file
