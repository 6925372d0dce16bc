// The application handle: cheap to copy, usable from any thread. Every part
// of the program reaches the shell through it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "desktop/events.hpp"
#include "desktop/image.hpp"
#include "desktop/json.hpp"
#include "desktop/runtime.hpp"
#include "desktop/state.hpp"
#include "desktop/unique_function.hpp"
#include "desktop/window.hpp"

namespace lv::desktop {

namespace detail {
class AppCore;
}
struct ShellContext;

// The failure of run_on_main_thread once the event loop has ended.
inline constexpr const char* kMainThreadGone = "runtime error: failed to send message to the webview";

class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<detail::AppCore> core);

  std::optional<Window> get_window(std::string_view label) const;
  std::vector<Window> windows() const;

  // To every application listener and every page listening to `event`.
  Status emit(std::string_view event, Json payload) const;
  // To the pages of the windows labelled `target` only.
  Status emit_to(std::string_view target, std::string_view event, Json payload) const;
  // An application listener; it runs on the emitting thread.
  Result<EventId> listen(std::string_view event, EventHandler handler) const;
  void unlisten(EventId id) const;

  // Queues `task` to run once on the main thread and returns at once. Fails
  // with kMainThreadGone once the event loop has ended (`task` is dropped).
  Status run_on_main_thread(UniqueFunction<void()> task) const;

  // Managed state. manage() gives false when T is already managed.
  template <class T, class... Args>
  bool manage(Args&&... args) const {
    return states().put(std::make_shared<T>(std::forward<Args>(args)...));
  }
  template <class T>
  bool manage_shared(std::shared_ptr<T> value) const {
    return states().put(std::move(value));
  }
  template <class T>
  T* try_state() const {
    return states().template get<T>();
  }
  // A type that is not managed is a fatal error of the program.
  template <class T>
  T& state() const {
    if (T* v = try_state<T>()) return *v;
    state_not_managed(typeid(T).name());
  }

  // Ends the event loop; the process exits with `code`.
  void exit(int code) const;

  const std::optional<Image>& default_window_icon() const;
  const ShellContext& context() const;

  Runtime& runtime() const;
  void spawn(Task<void> task) const { runtime().spawn(std::move(task)); }
  template <class F>
  Task<BlockingResult<F>> spawn_blocking(F fn) const {
    return runtime().spawn_blocking(std::move(fn));
  }

  const std::shared_ptr<detail::AppCore>& core() const { return core_; }

 private:
  StateRegistry& states() const;
  std::shared_ptr<detail::AppCore> core_;
};

}  // namespace lv::desktop
