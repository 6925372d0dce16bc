// The tray icon: a GtkStatusIcon (XEmbed), the only Linux tray with a
// left-click callback. Internal to src/desktop.
#pragma once

#include <memory>

#include "desktop/tray.hpp"

typedef struct _GtkStatusIcon GtkStatusIcon;
typedef struct _GtkWidget GtkWidget;

namespace lv::desktop::gtk {

class GtkBackend;

class Tray {
 public:
  static Result<std::unique_ptr<Tray>> create(GtkBackend& backend, TraySettings settings);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  void on_button(int button, bool pressed, bool double_click, double x, double y);
  void on_popup(unsigned button, unsigned time);
  void on_item(const std::string& id);

 private:
  Tray(GtkBackend& backend, TraySettings settings) : backend_(backend), settings_(std::move(settings)) {}
  GtkBackend& backend_;
  TraySettings settings_;
  GtkStatusIcon* icon_ = nullptr;
  GtkWidget* menu_ = nullptr;
};

}  // namespace lv::desktop::gtk
