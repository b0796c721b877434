#pragma once
// Everything of the control layer in one include.

#include "controls/buttons.h"
#include "controls/combobox.h"
#include "controls/component.h"
#include "controls/containers.h"
#include "controls/control.h"
#include "controls/dialogs.h"
#include "controls/display.h"
#include "controls/edit.h"
#include "controls/menu.h"
#include "controls/richedit.h"
#include "controls/scrollbar.h"
#include "controls/timer.h"
#include "controls/types.h"
#include "controls/characters.h"
