/*
 * Default loader behaviour: Init records the start tick; no wake handle is offered.
 */
#include "serial/loader.h"

#include "serial/platform/serial_port.h"

CLoader::CLoader() = default;

CLoader::~CLoader() = default;

void CLoader::Init() {
  startTick = TickCountMs();
  reserved = 0;
}

int CLoader::GetWakeHandle() { return -1; }
