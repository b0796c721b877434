/*
 * A one-slot mailbox for commands going out and a queue for bytes coming in, both under the
 * inherited lock. PostCommand fills the slot and wakes the worker, TakeCommand empties it, and
 * only then is another command accepted.
 */
#include "serial/my_api.h"

CMyApi::CMyApi() = default;

CMyApi::~CMyApi() = default;

bool CMyApi::IsReady() { return true; }

bool CMyApi::PostCommand(const CVartype& command) {
  Lock();
  const bool accepted = !commandPending && command.Value()->TypeId() == typeIdVector;
  if (accepted) {
    outgoingCommand.Assign(command);
    commandPending = true;
    ++commandsPosted;
  }
  Unlock();
  // Signalled after Unlock, so the woken worker does not run straight into a held lock.
  if (accepted) {
    commandPosted.Signal();
  }
  return accepted;
}

bool CMyApi::TakeCommand(CVartype& command, std::uint32_t& pacingMs) {
  Lock();
  const bool taken = commandPending;
  if (taken) {
    command.Assign(outgoingCommand);
    commandPending = false;
    ++commandsTaken;
  }
  Unlock();
  if (taken) {
    Lock();
    pacingMs = sendPacingMs;
    Unlock();
  }
  return taken;
}

void CMyApi::PushReceivedByte(std::uint8_t byte) {
  Lock();
  // Each byte carries the count of commands taken so far: one that arrives between the second and
  // third TakeCommand is stamped 2.
  receivedBytes.push_back({byte, commandsTaken});
  Unlock();
}

bool CMyApi::PopReceivedByte(std::uint8_t& byte) {
  std::uint32_t sentBefore = 0;
  return PopReceivedByte(byte, sentBefore);
}

bool CMyApi::PopReceivedByte(std::uint8_t& byte, std::uint32_t& commandsSentBefore) {
  Lock();
  const bool any = !receivedBytes.empty();
  if (any) {
    byte = receivedBytes.front().byte;
    commandsSentBefore = receivedBytes.front().commandsSentBefore;
    receivedBytes.pop_front();
  }
  Unlock();
  return any;
}

std::uint32_t CMyApi::CommandsPosted() {
  Lock();
  const std::uint32_t posted = commandsPosted;
  Unlock();
  return posted;
}

void CMyApi::SetSendPacingMs(std::uint32_t ms) {
  Lock();
  sendPacingMs = ms;
  Unlock();
}

void CMyApi::LineEnded() { SignalWakeHandle(lineEndHandle.load()); }
