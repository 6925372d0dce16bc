#include "native/launch_at_login.hpp"

#include "desktop/facilities.hpp"
#include "native/is_packaged.hpp"
#include "native/startup_task.hpp"

namespace lv::native {
namespace {

// The package's startup task behind the facility's face, so that one request
// serves both roads.
class StartupTaskRoad final : public desktop::Autostart {
 public:
  Status enable() override { return set_startup_task_enabled(true); }
  Status disable() override { return set_startup_task_enabled(false); }
  Result<bool> is_enabled() override { return startup_task_enabled(); }
};

// Runs `request` on this process's road: the startup task on the blocking
// pool (its calls wait on the Windows Runtime), or the shell's facility in place.
template <class R, class Request>
desktop::Task<R> on_road(desktop::AppHandle app, Request request) {
  if (is_packaged()) {
    auto done = co_await app.spawn_blocking([request] {
      StartupTaskRoad task;
      return request(task);
    });
    if (!done.ok()) co_return done.error();  // the job did not end normally
    co_return std::move(done.value());
  }
  desktop::Autostart* facility = app.try_state<desktop::Autostart>();
  if (facility == nullptr) co_return make_error("launch at login is not available");
  co_return request(*facility);
}

}  // namespace

desktop::Task<bool> launch_at_login_enabled(desktop::AppHandle app) {
  Result<bool> on = co_await on_road<Result<bool>>(std::move(app), [](desktop::Autostart& a) { return a.is_enabled(); });
  co_return on.ok() && *on;
}

desktop::Task<Status> set_launch_at_login(desktop::AppHandle app, bool enabled) {
  co_return co_await on_road<Status>(std::move(app), [enabled](desktop::Autostart& a) {
    return enabled ? a.enable() : a.disable();
  });
}

}  // namespace lv::native
