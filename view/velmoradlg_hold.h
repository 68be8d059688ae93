// g_step, declared with the controller that sets it, for the files that
// know it from the dialog's hold handlers.
#pragma once

#include "view/hold_controller.h"
