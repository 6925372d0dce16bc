// Binds the application's configuration to the shell: identity, built-in
// pages with their media types, default icon, facility configuration, and
// the command gate's decision over the configured permissions.
#pragma once

#include "config/context.hpp"
#include "desktop/app_builder.hpp"

namespace lv::app {

desktop::ShellContext shell_context(ApplicationContext context);

}  // namespace lv::app
