/*
 * AppHandle fronts one shared detail::AppCore: each query, emit, listener, main-thread task and
 * exit call is forwarded to it unchanged. AppBuilder gathers facility configurations, a page
 * command handler, a setup hook and the state registry made with it. build_application moves these
 * into a new core with the context and backend, sets up the facilities and wraps the core's handle
 * in an Application, whose run methods start the core's loop.
 */
#include "desktop/app.hpp"

#include <cstdio>
#include <cstdlib>

#include "desktop/app_builder.hpp"
#include "desktop/core.hpp"
#include "desktop/process_arguments.hpp"

namespace lv::desktop {

// Prints the type name to stderr and aborts; it never returns.
void state_not_managed(const char* type_name) {
  std::fprintf(stderr, "state not managed for the type %s\n", type_name);
  std::abort();
}

AppHandle::AppHandle(std::shared_ptr<detail::AppCore> core) : core_(std::move(core)) {}

std::optional<Window> AppHandle::get_window(std::string_view label) const { return core_->find_window(label); }
std::vector<Window> AppHandle::windows() const { return core_->windows(); }

// emit and emit_to differ only in the target pointer: null here, and in emit_to the address of a
// local copy of `target` that lasts for the call.
Status AppHandle::emit(std::string_view event, Json payload) const { return core_->emit(event, payload, nullptr); }
Status AppHandle::emit_to(std::string_view target, std::string_view event, Json payload) const {
  std::string t(target);
  return core_->emit(event, payload, &t);
}
Result<EventId> AppHandle::listen(std::string_view event, EventHandler handler) const {
  return core_->listen(event, std::move(handler));
}
void AppHandle::unlisten(EventId id) const { core_->unlisten(id); }

Status AppHandle::run_on_main_thread(UniqueFunction<void()> task) const { return core_->run_on_main(std::move(task)); }

void AppHandle::exit(int code) const { core_->exit(code); }

const std::optional<Image>& AppHandle::default_window_icon() const { return core_->context().default_window_icon; }
const ShellContext& AppHandle::context() const { return core_->context(); }
Runtime& AppHandle::runtime() const { return core_->runtime(); }
StateRegistry& AppHandle::states() const { return core_->states(); }

void Application::run(RunEventHandler on_event) {
  int code = run_return(std::move(on_event));
  // The process exits with the code run_return gives, so run never returns.
  std::exit(code);
}

int Application::run_return(RunEventHandler on_event) { return handle_.core()->run(std::move(on_event)); }

AppBuilder::AppBuilder() : states_(std::make_shared<StateRegistry>()) {}

AppBuilder& AppBuilder::facility(FacilityConfig config) {
  facilities_.push_back(std::move(config));
  return *this;
}
AppBuilder& AppBuilder::on_page_command(PageCommandHandler handler) {
  page_handler_ = std::move(handler);
  return *this;
}
AppBuilder& AppBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

namespace detail {

Result<Application> build_application(AppBuilder&& builder, ShellContext context, std::unique_ptr<Backend> backend,
                                       EmitObserver observe_emits) {
  // Fails before anything is built when the context has no gate.
  if (!context.gate) return make_error("the shell needs a command gate");
  // An empty argument list is filled from the process's own arguments.
  if (context.args.empty()) context.args = process_arguments();
  // The builder's page command handler and setup hook are moved out, so build_application takes
  // the builder as an rvalue.
  auto core = std::make_shared<AppCore>(std::move(context), builder.states(), std::move(builder.page_command_handler()),
                                        std::move(builder.setup_hook()));
  // The emit observer and backend reach the core before facilities are set up; a failed facility
  // setup returns its error and no Application is made.
  core->observe_emits(std::move(observe_emits));
  core->set_backend(std::move(backend));
  if (auto s = core->setup_facilities(builder.facilities()); !s) return s.error();
  return Application(core->handle());
}

}  // namespace detail
}  // namespace lv::desktop
