// The shell's context from the application's configuration: identity,
// built-in pages, default icon, facility configuration, and the command
// gate's decision over the configured permissions.
#pragma once

#include "config/context.hpp"
#include "desktop/app_builder.hpp"

namespace lv::desktop {

ShellContext shell_context(ApplicationContext context);

}  // namespace lv::desktop
