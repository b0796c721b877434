/*
 * Turns a status number into its short name or its descriptive text by indexing one constant
 * table. Both lookups check the range first, so a negative or too large number gives "Unknown" and
 * never reaches the table. The results are string literals, so callers may keep them and must not
 * free them.
 */
#include "serial/status_codes.h"

namespace {

struct TStatusEntry {
  const char* name;
  const char* text;
};

// A row's position is its code, so the rows must stay in the order of TDownloadStatus: row 8 is
// DL_COM_OPEN_ERROR.
constexpr TStatusEntry kStatus[] = {
    {"Ok", "Ok: Protocol finished, all right"},
    {"In_Progress", "In_Progress: Protocol is running"},
    {"Sequence_Done", "Sequence_Done: Loader sequence is done"},
    {"Stopped", "Stopped: Protocol not started yet"},
    {"Parameter_Error", "Parameter_Error: A wrong parameter was given, protocol not started"},
    {"File_Open_Error", "File_Open_Error: Could not open a given file"},
    {"File_Parse_error", "File_Parse_error: The format of an input file is invalid"},
    {"Thread_Create_Error", "Thread_Create_Error: Error creating Thread, protocol not started"},
    {"Com_Open_Error", "Com_Open_Error: Error opening the com port, protocol not started"},
    {"Com_Send_Error", "Com_Send_Error: Error on com port write, protocol stopped"},
    {"Com_Receive_Error", "Com_Receive_Error: Error on com port read, protocol not started"},
    {"Protocol_Error", "Protocol_Error: Protocol has reported an invalid state"},
    {"Main_Timeout", "Main_Timeout: Protocol has halted"},
    {"Terminated", "Terminated: Protocol was terminated"},
    {"Other_Error", "Other_Error: Something went wrong..."},
};

// Grows with the table.
constexpr std::int32_t kCount = static_cast<std::int32_t>(sizeof kStatus / sizeof kStatus[0]);

}  // namespace

const char* DownloadStatusName(std::int32_t status) {
  return (status >= 0 && status < kCount) ? kStatus[status].name : "Unknown";
}

const char* DownloadStatusText(std::int32_t status) {
  return (status >= 0 && status < kCount) ? kStatus[status].text : "Unknown";
}
