// The launch-at-login facility of the Windows shell, on the Run key (see
// run_key_launch.hpp): an entry named after the product that starts this
// executable with no arguments. The shell's Windows backend registers it.
#pragma once

#include <string>

#include "desktop/facilities.hpp"
#include "native/win/run_key_launch.hpp"

namespace lv::native::win {

class RunKeyAutostart final : public desktop::Autostart {
 public:
  explicit RunKeyAutostart(std::string product_name);
  Status enable() override;
  Status disable() override;
  Result<bool> is_enabled() override;

 private:
  Result<RunKeyEntry> entry() const;
  std::string product_name_;
};

}  // namespace lv::native::win
