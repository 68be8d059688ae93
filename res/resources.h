// SPDX-License-Identifier: MIT
// The program's resource table, which its start-up hands to the layer.
#pragma once

#include "view/winsys/resources.h"

namespace res {

const winsys::ResourceTable& ProgramResources();

} // namespace res
