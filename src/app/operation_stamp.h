// What every recorded operation carries of where and when it began, for the window and
// kavo-cli alike: a uid of its own (a record sent again is kept once), the time in UTC,
// the workstation and the user.
#pragma once

#include <string>
#include <vector>

#include "register/register.h"

/// "now" as the register stores it: "2026-12-18T06:14:38Z".
std::string UtcNow();

/// Sets the operation's uid (128 random bits, hex), time (now), workstation (host
/// name) and user (login name).
void StampOperation(handset_register::TOperation& operation);

/// Records the operations held back, oldest first, and keeps those the register
/// refuses (to be sent again with the next; their uid keeps a record from being taken
/// twice). The first refusal's message, "" when all went in.
std::string RecordPending(handset_register::IRegister& reg,
                          std::vector<handset_register::TOperation>& pending);
