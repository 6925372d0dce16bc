// A small program on the real shell for its integration tests. It builds the
// shell with the configuration's gate over a test capability (the built-in
// one with the test server's origin in place of the maker's), opens the
// windows it is told to, and talks line by line:
//   out: ready | window <label> <xid> | call <label> <command> <json> |
//        bytes <label> <command> <size> | second-launch <json args> |
//        shortcut <text> pressed|released | shortcut-error <text> |
//        tray <click|double_click> <left|right|middle> <pressed|released> | menu <id> |
//        load <label> started|finished <url> | navigation <label> <url> |
//        new-window <label> <url> | dialog true|false|error <text> | destroyed <count> |
//        where <cursor x> <cursor y> <monitor at cursor> <monitor of the window> | exit <code>
//   in:  eval <label> <script> | emit <event> <json> | emit_to <label> <event> <json> |
//        move <label> <x> <y> | hide <label> | show <label> | dialog | dialog-on-main | dialog-destroy |
//        where <label> | exit <code>
// Navigations to URLs that contain "/blocked" are refused; new windows are denied.
// Options: --identifier ID, --origin URL (granted remote origin),
//   --window LABEL=URL (repeatable; "local:PATH" for a built-in page; "+" after the label
//   builds it hidden), --window-state, --shortcut, --tray, --single-instance, --deep-link
#include <cstdio>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtk/gtk.h>

#include "config/capability.hpp"
#include "config/context.hpp"
#include "config/grants.hpp"
#include "config/pages.hpp"
#include "desktop/app_builder.hpp"
#include "app/app_context.hpp"
#include "desktop/runtime.hpp"
#include "desktop/tray.hpp"
#include "desktop/window_builder.hpp"

namespace {

using namespace lv::desktop;

std::mutex g_out;
void say(const std::string& line) {
  std::lock_guard lock(g_out);
  std::cout << line << std::endl;
}

const char* const kIndexPage = R"(<!doctype html><html><head><meta charset="utf-8"><title>local</title></head>
<body><p>local page</p></body></html>)";

struct WindowSpec {
  std::string label;
  std::string url;
  bool visible = true;
};

struct Options {
  std::string identifier = "test.shell.probe.desktop";
  std::string origin;
  std::vector<WindowSpec> windows;
  bool window_state = false, shortcut = false, tray = false, single_instance = false, deep_link = false;
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (a == "--identifier") o.identifier = next();
    else if (a == "--origin") o.origin = next();
    else if (a == "--window") {
      std::string spec = next();
      auto eq = spec.find('=');
      WindowSpec w{spec.substr(0, eq), spec.substr(eq + 1), true};
      if (!w.label.empty() && w.label.back() == '+') {
        w.label.pop_back();
        w.visible = false;
      }
      o.windows.push_back(w);
    } else if (a == "--window-state") o.window_state = true;
    else if (a == "--shortcut") o.shortcut = true;
    else if (a == "--tray") o.tray = true;
    else if (a == "--single-instance") o.single_instance = true;
    else if (a == "--deep-link") o.deep_link = true;
  }
  return o;
}

// The built-in capability, granting the test server's origin.
lv::Result<lv::CommandGrants> test_grants(const std::string& origin, const lv::PermissionManifests& manifests) {
  Json declaration = Json::parse(std::string(lv::built_in_capability()));
  declaration["remote"]["urls"] = Json::array({origin + "/*"});
  auto capability = lv::parse_capability(declaration.dump());
  if (!capability) return capability.error();
  auto resolved = lv::resolve_capabilities(std::span<const lv::Capability>(&*capability, 1), manifests);
  if (!resolved) return resolved.error();
  return lv::compile_grants(resolved->allowed);
}

const MessageDialog kUpdateQuestion{"Update now?", "Update", DialogKind::info, "Update", "Later"};

std::string dialog_answer(const lv::Result<bool>& answer) {
  if (!answer) return "error " + answer.error().message;
  return *answer ? "true" : "false";
}

void handle_line(const AppHandle& app, const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  auto rest = [&] {
    std::string r;
    std::getline(in, r);
    if (!r.empty() && r.front() == ' ') r.erase(0, 1);
    return r;
  };
  if (verb == "eval") {
    std::string label;
    in >> label;
    if (auto w = app.get_window(label)) static_cast<void>(w->eval(rest()));
  } else if (verb == "emit") {
    std::string event;
    in >> event;
    static_cast<void>(app.emit(event, Json::parse(rest())));
  } else if (verb == "emit_to") {
    std::string target, event;
    in >> target >> event;
    static_cast<void>(app.emit_to(target, event, Json::parse(rest())));
  } else if (verb == "move") {
    std::string label;
    double x = 0, y = 0;
    in >> label >> x >> y;
    if (auto w = app.get_window(label)) static_cast<void>(w->set_position({x, y}));
  } else if (verb == "hide" || verb == "show") {
    std::string label;
    in >> label;
    if (auto w = app.get_window(label)) static_cast<void>(verb == "hide" ? w->hide() : w->show());
  } else if (verb == "where") {
    std::string label;
    in >> label;
    auto w = app.get_window(label);
    if (!w) return;
    auto text = [](const lv::Result<std::optional<Monitor>>& m) -> std::string {
      if (!m) return "error";
      if (!*m) return "none";
      const Monitor& v = **m;
      std::ostringstream o;
      o << v.position.x << "," << v.position.y << "," << v.size.width << "x" << v.size.height << "@" << v.scale_factor;
      return o.str();
    };
    auto cursor = w->cursor_position();
    if (!cursor) return say("where error");
    std::ostringstream o;
    o << "where " << cursor->x << " " << cursor->y << " " << text(w->monitor_from_point(cursor->x, cursor->y)) << " "
      << text(w->current_monitor()) << " " << text(w->monitor_from_point(-5, -5));
    say(o.str());
  } else if (verb == "dialog") {
    app.spawn([](AppHandle a) -> Task<void> {
      auto answer = co_await a.spawn_blocking([a] { return a.state<Dialogs>().blocking_show(kUpdateQuestion); });
      say("dialog " + (answer ? dialog_answer(*answer) : "error " + answer.error().message));
    }(app));
  } else if (verb == "dialog-destroy") {
    // A dialog that goes away without an answer, the way the loop ending or
    // the toolkit tearing it down does; destroying its X window from another
    // client instead races the toolkit's own requests on it (X errors end a
    // GTK program).
    int destroyed = 0;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* l = toplevels; l != nullptr; l = l->next) {
      if (GTK_IS_MESSAGE_DIALOG(l->data)) {
        gtk_widget_destroy(GTK_WIDGET(l->data));
        ++destroyed;
      }
    }
    g_list_free(toplevels);
    say("destroyed " + std::to_string(destroyed));
  } else if (verb == "dialog-on-main") {
    say("dialog " + dialog_answer(app.state<Dialogs>().blocking_show(kUpdateQuestion)));
  } else if (verb == "exit") {
    int code = 0;
    in >> code;
    app.exit(code);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parse(argc, argv);

  auto context = lv::build_app_context(lv::BUILT_IN_PAGES);
  if (!context) {
    std::cerr << "configuration failed: " << context.error().message << "\n";
    return 101;
  }
  context->settings.identifier = options.identifier;
  const lv::BuiltInPage pages[] = {{"/index.html", kIndexPage}};
  context->pages = lv::PageTable(pages);
  if (!options.origin.empty()) {
    auto grants = test_grants(options.origin, context->permissions.manifests);
    if (!grants) {
      std::cerr << "grants failed: " << grants.error().message << "\n";
      return 101;
    }
    context->permissions.grants = std::move(*grants);
  }

  AppBuilder builder;
  if (options.single_instance)
    builder.facility(SingleInstanceConfig{[](const AppHandle&, std::vector<std::string> args, std::string) {
      say("second-launch " + Json(args).dump());
    }});
  if (options.deep_link) builder.facility(DeepLinkConfig{});
  if (options.window_state) builder.facility(WindowStateConfig{{"quick"}});
  builder.facility(OpenerConfig{});
  builder.facility(DialogConfig{});
  if (options.shortcut)
    builder.facility(GlobalShortcutConfig{[](const AppHandle&, const std::string& text, const ShortcutEvent& e) {
      say("shortcut " + text + (e.state == ShortcutState::pressed ? " pressed" : " released"));
    }});
  builder.on_page_command([](PageCall& call) {
    if (call.is_bytes()) {
      say("bytes " + call.window().label() + " " + call.command() + " " +
          std::to_string(std::get<Bytes>(call.payload()).size()));
      call.resolve(std::get<Bytes>(call.payload()).size());
    } else {
      say("call " + call.window().label() + " " + call.command() + " " + call.json()->dump());
      call.resolve(Json{{"echo", *call.json()}});
    }
    return true;
  });
  builder.setup([options](const AppHandle& app) -> lv::Status {
    if (options.tray) {
      auto menu = make_menu({*make_menu_item("open", "Open", true), Separator{},
                             *make_menu_item("quit", "Quit", true, "CmdOrCtrl+Q")});
      auto built = TrayIconBuilder("larkvault")
                       .menu(*menu)
                       .show_menu_on_left_click(false)
                       .on_menu_event([](const AppHandle&, const MenuEvent& e) { say("menu " + e.id); })
                       .on_tray_icon_event([](const AppHandle&, const TrayIconEvent& e) {
                         const char* kind = e.kind == TrayIconEvent::Kind::click ? "click" : "double_click";
                         const char* button = e.button == MouseButton::left    ? "left"
                                              : e.button == MouseButton::right ? "right"
                                                                               : "middle";
                         say(std::string("tray ") + kind + " " + button + " " +
                             (e.state == ButtonState::pressed ? "pressed" : "released"));
                       });
      if (app.default_window_icon()) built.icon(*app.default_window_icon());
      if (auto s = built.build(app); !s) return s;
    }
    for (const auto& spec : options.windows) {
      WebviewUrl url = spec.url.rfind("local:", 0) == 0 ? WebviewUrl::app(spec.url.substr(6))
                                                        : WebviewUrl::external(spec.url);
      std::string label = spec.label;
      // "quick" is built as the application builds its quick window.
      bool panel = label == "quick";
      auto w = WindowBuilder(app, label, url)
                   .title("probe " + label)
                   .inner_size(400, 300)
                   .min_inner_size(panel ? 0 : 300, panel ? 0 : 200)
                   .resizable(!panel)
                   .decorations(!panel)
                   .always_on_top(panel)
                   .skip_taskbar(panel)
                   .visible_on_all_workspaces(panel)
                   .visible(spec.visible)
                   .on_page_load([label](const Window&, const std::string& u, PageLoadPhase phase) {
                     say("load " + label + (phase == PageLoadPhase::started ? " started " : " finished ") + u);
                   })
                   .on_navigation([label](const std::string& u) {
                     say("navigation " + label + " " + u);
                     return u.find("/blocked") == std::string::npos;
                   })
                   .on_new_window([label](const std::string& u, const NewWindowFeatures&) {
                     say("new-window " + label + " " + u);
                     return NewWindowResponse::deny;
                   })
                   .build();
      if (!w) return w.error();
      auto handle = w->native_handle();
      say("window " + label + " " + (handle ? std::to_string(handle->value) : "none"));
    }
    if (options.shortcut) {
      if (auto s = app.state<GlobalShortcut>().register_shortcut("CmdOrCtrl+Alt+P"); !s)
        say("shortcut-error " + s.error().message);
    }
    if (options.deep_link) {
      app.state<DeepLink>().on_open_url([](const Json& urls) { say("deep-link " + urls.dump()); });
      if (auto current = app.state<DeepLink>().current()) say("deep-link-current " + Json(*current).dump());
    }
    // Commands from the test, applied on the main thread.
    std::thread([app] {
      std::string line;
      while (std::getline(std::cin, line)) static_cast<void>(app.run_on_main_thread([app, line] { handle_line(app, line); }));
    }).detach();
    say("ready");
    return {};
  });

  auto app = std::move(builder).build(lv::app::shell_context(std::move(*context)));
  if (!app) {
    std::cerr << "error while building Larkvault: " << app.error().message << "\n";
    return 101;
  }
  int code = app->run_return([](const AppHandle&, const RunEvent& e) {
    if (e.kind == RunEvent::Kind::exit) say("exit " + std::to_string(e.exit_code));
  });
  return code;
}
