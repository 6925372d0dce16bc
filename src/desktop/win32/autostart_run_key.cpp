// Launch at login: a value under the user's Run key, named after the
// product, that starts this executable with no arguments (the registry work
// is run_key_launch.*).
#include "base/win/text.hpp"
#include "desktop/win32/facilities_win32.hpp"
#include "desktop/win32/run_key_launch.hpp"

namespace lv::desktop::win32 {
namespace {

class RunKeyAutostart final : public Autostart {
 public:
  explicit RunKeyAutostart(std::string product_name) : product_name_(std::move(product_name)) {}

  Status enable() override {
    auto e = entry();
    if (!e.ok()) return e.error();
    return enable_run_key_launch(*e);
  }

  Status disable() override {
    auto e = entry();
    if (!e.ok()) return e.error();
    return disable_run_key_launch(*e);
  }

  Result<bool> is_enabled() override {
    auto e = entry();
    if (!e.ok()) return e.error();
    return run_key_launch_enabled(*e);
  }

 private:
  Result<RunKeyEntry> entry() const { return run_key_entry_for_this_executable(to_utf16(product_name_)); }
  std::string product_name_;
};

}  // namespace

std::shared_ptr<Autostart> make_autostart(const AutostartConfig& config, const std::string& product_name) {
  return std::make_shared<RunKeyAutostart>(config.name.value_or(product_name));
}

}  // namespace lv::desktop::win32
