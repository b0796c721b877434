#include "serial/my_loader.h"

#include <atomic>

#include "serial/my_api.h"
#include "values/vartype.h"

CMyLoader::CMyLoader() = default;

CMyLoader::~CMyLoader() = default;

std::uint32_t CMyLoader::GetSendData(std::uint8_t* buffer, std::uint32_t& length,
                                     std::uint32_t& pacingMs) {
  CVartype command;
  if (mailbox == nullptr || !mailbox->TakeCommand(command, pacingMs)) {
    length = 0;
    return 0;
  }
  length = static_cast<std::uint32_t>(command.Value()->ToBytes(buffer, length));
  return 0;
}

std::uint32_t CMyLoader::OnByteReceived(std::uint8_t byte, std::uint32_t& /*pacingMs*/) {
  if (mailbox != nullptr) {
    mailbox->PushReceivedByte(byte);
    // A line of the handset ends with CR LF: once the line feed is queued, the line
    // can be taken whole.
    if (byte == '\n') mailbox->LineEnded();
  }
  return 0;
}

std::uint32_t CMyLoader::OnLineReceived(const char* /*line*/, std::uint32_t& /*pacingMs*/) {
  return 0;
}

std::uint32_t CMyLoader::OnIdle(std::uint32_t& /*pacingMs*/) { return 0; }

std::uint32_t CMyLoader::GetBaudRate() {
  return mode_.load() == TConnectionMode::Normal ? 9600u : 19200u;
}

const char* CMyLoader::GetFrameFormat() { return "8N1"; }

void CMyLoader::GetTimeoutMode(std::int32_t& mode, std::int32_t& value) {
  mode = 3;
  value = 12;
}

const char* CMyLoader::GetName() { return "Simple Terminal"; }

TDownloadStatus CMyLoader::Setup(const CXmlNode& /*config*/, IMainPrgApi* mainApi) {
  api = mainApi;
  // Any other interface would leave the loader without a mailbox: it then sends
  // nothing and drops what it receives instead of misreading a foreign object.
  mailbox = dynamic_cast<CMyApi*>(mainApi);
  return DL_OK;
}

int CMyLoader::GetWakeHandle() {
  return mailbox != nullptr ? mailbox->CommandPostedHandle() : -1;
}
