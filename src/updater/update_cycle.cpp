#include "updater/update_cycle.hpp"

#include <optional>

#include "i18n/localized_text.hpp"

namespace lv::updater {

asio::awaitable<Status> run_update_cycle(UpdateLoopHost& host) {
  auto updater = host.build_updater();
  if (!updater) co_return updater.error();

  // The network work runs on the blocking pool, so a slow server holds none
  // of the runtime's workers.
  Result<std::optional<UpdateOffer>> checked = make_error("the update check did not run");
  if (auto joined = co_await host.run_blocking([&] { checked = updater->check(); }); !joined) co_return joined;
  if (!checked) co_return checked.error();
  if (!checked->has_value()) co_return Status{};
  const UpdateOffer offer = std::move(**checked);

  // The texts follow the user's language at this moment, fetched in this order.
  UpdateDialog dialog;
  dialog.message = std::string(i18n::localized_text("update_body"));
  dialog.title = std::string(i18n::localized_text("update_title"));
  dialog.confirm = std::string(i18n::localized_text("update_ok"));
  dialog.cancel = std::string(i18n::localized_text("later"));
  // A dialog that was never answered is the cycle's failure, not the user's "no".
  Result<bool> consent = make_error("the update dialog did not run");
  if (auto joined = co_await host.run_blocking([&] { consent = host.show_dialog(dialog); }); !joined) co_return joined;
  if (!consent) co_return consent.error();
  if (!*consent) co_return Status{};

  Status installed = make_error("the update download did not run");
  if (auto joined = co_await host.run_blocking([&] { installed = updater->download_and_install(offer, {}, {}); });
      !joined) {
    co_return joined;
  }
  co_return installed;
}

asio::awaitable<void> run_update_loop(UpdateLoopHost& host, std::chrono::nanoseconds interval) {
  while (true) {
    const Status cycle = co_await run_update_cycle(host);
    if (!cycle) host.write_error_line("updater: " + cycle.error().message + "\n");
    co_await host.sleep(interval);
  }
}

}  // namespace lv::updater
