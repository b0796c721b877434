#pragma once
// Status codes of the download engine: how far a connection got and why it ended.

#include <cstdint>

/// Engine status codes. The engine itself sets DL_OK, DL_IN_PROGRESS, DL_STOPPED,
/// DL_PARAMETER_ERROR, DL_THREAD_CREATE_ERROR, DL_COM_OPEN_ERROR, DL_COM_SEND_ERROR,
/// DL_PROTOCOL_ERROR and DL_TERMINATED; the others belong to the same code space for
/// loaders (CLoader::Setup) and owners.
enum TDownloadStatus : std::int32_t {
  DL_OK = 0,
  DL_IN_PROGRESS = 1,
  DL_SEQUENCE_DONE = 2,
  DL_STOPPED = 3,
  DL_PARAMETER_ERROR = 4,
  DL_FILE_OPEN_ERROR = 5,
  DL_FILE_PARSE_ERROR = 6,
  DL_THREAD_CREATE_ERROR = 7,
  DL_COM_OPEN_ERROR = 8,
  DL_COM_SEND_ERROR = 9,
  DL_COM_RECEIVE_ERROR = 10,
  DL_PROTOCOL_ERROR = 11,
  DL_MAIN_TIMEOUT = 12,
  DL_TERMINATED = 13,
  DL_OTHER_ERROR = 14,
};

/// The fixed name of a code ("Com_Open_Error"); "Unknown" outside 0 to 14.
const char* DownloadStatusName(std::int32_t status);

/// The descriptive text of a code ("Com_Open_Error: Error opening the com port,
/// protocol not started"); "Unknown" outside 0 to 14.
const char* DownloadStatusText(std::int32_t status);
