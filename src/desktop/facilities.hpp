// The shell's facilities. Register each with AppBuilder::facility(); they
// are set up while the application is built, in registration order. Those
// with operations put their face into the managed state, where any holder of
// the application handle finds it: app.state<desktop::Opener>() and so on.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "desktop/events.hpp"
#include "desktop/json.hpp"

namespace lv::desktop {

class AppHandle;

// --- Single instance ------------------------------------------------------
// One instance per user session, keyed by the application identifier. A
// second launch hands its arguments (program path first) and working
// directory to the running instance and exits with code 0 while the shell is
// being built. The callback runs on the running instance's main thread.
using SingleInstanceCallback =
    std::function<void(const AppHandle& app, std::vector<std::string> args, std::string cwd)>;
struct SingleInstanceConfig {
  SingleInstanceCallback callback;
};

// --- Deep links -------------------------------------------------------------
// Schemes come from the context's facility configuration ("deep-link").
struct DeepLinkConfig {};

inline constexpr const char* kDeepLinkEvent = "deep-link://new-url";

class DeepLink {
 public:
  virtual ~DeepLink() = default;
  // Acts only when exactly one argument follows the program path and it is a
  // URL of a configured scheme: records it as the current link and emits
  // "deep-link://new-url" with the JSON list [url] to every listener, which
  // run before this returns. Any other list does nothing.
  virtual void handle_cli_arguments(const std::vector<std::string>& args) = 0;
  virtual std::optional<std::vector<std::string>> current() const = 0;
  // An application listener of "deep-link://new-url"; it gets the JSON list.
  virtual EventId on_open_url(std::function<void(const Json& urls)> handler) = 0;
};

// --- Window state -----------------------------------------------------------
enum StateFlags : unsigned {
  state_size = 1,
  state_position = 2,
  state_maximized = 4,
  state_visible = 8,
  state_decorations = 16,
  state_fullscreen = 32,
  state_all = 63,
};
// Windows not on the deny list get their saved state back when built, and
// the state is written to `filename` in the application's config directory
// when the process exits through the event loop.
struct WindowStateConfig {
  std::vector<std::string> denylist;
  unsigned flags = state_all;
  std::string filename = ".window-state.json";
};

// --- External opener --------------------------------------------------------
struct OpenerConfig {};

class Opener {
 public:
  virtual ~Opener() = default;
  // Hands the URL text to the system's default handler for it. Returns when
  // the handler was launched, or with the launch error text.
  virtual Status open_url(const std::string& url) = 0;
};

// --- Message dialogs ----------------------------------------------------------
struct DialogConfig {};

enum class DialogKind { info, warning, error };

struct MessageDialog {
  std::string message;
  std::string title;
  DialogKind kind = DialogKind::info;
  std::string ok_label;      // the confirm button
  std::string cancel_label;  // the cancel button
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Blocks the calling thread until the user answers; true only for the
  // confirm button (cancel, Esc and the close box give false). A dialog that
  // cannot be shown, or that goes away without an answer, is an error, never
  // the user's "no". Never call it on the main thread: run it on the
  // blocking pool.
  virtual Result<bool> blocking_show(const MessageDialog& dialog) = 0;
};

// --- Updater ------------------------------------------------------------------
// The registration point: the update service reads its configuration here.
struct UpdaterConfig {};

struct UpdaterRegistration {
  Json config;                  // the context's "updater" facility configuration
  std::string current_version;  // the running version
};

// --- Launch at login ----------------------------------------------------------
// The road of a process outside a Windows app package; native/launch_at_login.hpp
// chooses between it and the package's startup task.
struct AutostartConfig {
  std::vector<std::string> args;     // none by default
  std::optional<std::string> name;   // the entry's name; default: the product name
};

class Autostart {
 public:
  virtual ~Autostart() = default;
  virtual Status enable() = 0;   // also approves an entry the user had switched off
  virtual Status disable() = 0;  // succeeds when there is no entry
  virtual Result<bool> is_enabled() = 0;
};

// --- Global shortcut ------------------------------------------------------------
enum class ShortcutState { pressed, released };

struct ShortcutEvent {
  std::uint32_t id = 0;
  ShortcutState state = ShortcutState::pressed;
};

using ShortcutHandler =
    std::function<void(const AppHandle& app, const std::string& shortcut, const ShortcutEvent& event)>;

struct GlobalShortcutConfig {
  ShortcutHandler handler;
};

class GlobalShortcut {
 public:
  virtual ~GlobalShortcut() = default;
  // Registers a key combination ("CmdOrCtrl+Alt+P"); its key events reach
  // the facility's handler on the main thread. Fails with an error text when
  // the text does not parse or the keys are taken.
  virtual Status register_shortcut(const std::string& accelerator) = 0;
};

using FacilityConfig = std::variant<SingleInstanceConfig, DeepLinkConfig, WindowStateConfig, OpenerConfig,
                                    DialogConfig, UpdaterConfig, AutostartConfig, GlobalShortcutConfig>;

}  // namespace lv::desktop
