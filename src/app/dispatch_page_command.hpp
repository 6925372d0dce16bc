// The application's one page-command handler: picks the command by its exact
// name, reads its arguments and answers the call. Six commands run at once on
// the main thread; five move the call into a detached task that answers it.
#pragma once

#include "desktop/page_call.hpp"

namespace lv::app {

// True when the name is one of the eleven application commands (the call is
// then answered, or owned by the task that will answer it); false leaves the
// call to the shell, which answers "Command <name> not found".
bool dispatch_page_command(desktop::PageCall& call);

}  // namespace lv::app
