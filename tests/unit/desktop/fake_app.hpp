// A fake shell built with two windows, "main" and "quick", for tests of the
// shell's own behaviour.
#pragma once

#include <functional>
#include <memory>

#include "desktop/app_builder.hpp"
#include "desktop/fake/fake_shell.hpp"
#include "desktop/window_builder.hpp"

namespace lv::desktop::testing {

struct FakeApp {
  std::unique_ptr<fake::Shell> shell = std::make_unique<fake::Shell>();
  std::optional<AppHandle> app;

  // `configure` adjusts the builder and context before the build.
  explicit FakeApp(const std::function<void(AppBuilder&, ShellContext&)>& configure = {}) {
    AppBuilder b;
    auto ctx = shell->context();
    b.setup([](const AppHandle& a) -> Status {
      for (const char* label : {"main", "quick"}) {
        auto w = WindowBuilder(a, label, WebviewUrl::app("index.html")).visible(label[0] == 'm').build();
        if (!w) return w.error();
      }
      return {};
    });
    if (configure) configure(b, ctx);
    auto built = shell->build(std::move(b), std::move(ctx));
    if (!built) throw std::runtime_error(built.error().message);
    app = built->handle();
    shell->start();
  }
};

}  // namespace lv::desktop::testing
