/*
 * Assembles the shell's builder in one pass: facilities are registered in a chained sequence, the
 * sign-in state is stored as shared state, and then the page command handler and setup hook are
 * attached. The caller builds and runs the result.
 */
#include "app/dispatch_page_command.hpp"
#include "app/run.hpp"
#include "app/setup_app.hpp"
#include "app/single_instance.hpp"
#include "oauth/oauth_state.hpp"
#include "windows/window_operations.hpp"

namespace lv::app {

desktop::AppBuilder app_builder() {
  desktop::AppBuilder builder;
  builder.facility(desktop::SingleInstanceConfig{single_instance_callback})
      .facility(desktop::DeepLinkConfig{})
      .facility(desktop::WindowStateConfig{{windows::kQuickWindow}, desktop::state_all})
      .facility(desktop::OpenerConfig{})
      .facility(desktop::DialogConfig{})
      .facility(desktop::UpdaterConfig{})
      .facility(desktop::AutostartConfig{})
      .facility(desktop::GlobalShortcutConfig{windows::quick_shortcut_handler});
  // Commands reach this state through app.state<oauth::OAuthState>().
  builder.manage<oauth::OAuthState>();
  builder.on_page_command(dispatch_page_command).setup(setup_app);
  return builder;
}

}  // namespace lv::app
