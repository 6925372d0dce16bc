// A fake shell built with two windows, "main" and "quick", for tests of the
// shell's own behaviour.
#pragma once

#include <functional>
#include <memory>

#include "desktop/app_builder.hpp"
#include "desktop/fake/fake_shell.hpp"
#include "desktop/window_builder.hpp"

namespace lv::test {

struct FakeApp {
  std::unique_ptr<desktop::fake::Shell> shell = std::make_unique<desktop::fake::Shell>();
  std::optional<desktop::AppHandle> app;

  // `configure` adjusts the builder and context before the build.
  explicit FakeApp(const std::function<void(desktop::AppBuilder&, desktop::ShellContext&)>& configure = {}) {
    desktop::AppBuilder b;
    auto ctx = shell->context();
    b.setup([](const desktop::AppHandle& a) -> Status {
      for (const char* label : {"main", "quick"}) {
        auto w = desktop::WindowBuilder(a, label, desktop::WebviewUrl::app("index.html"))
                     .visible(label[0] == 'm')
                     .build();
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

}  // namespace lv::test
