// Message dialogs: shown by the main loop without blocking it; the asking
// thread waits for the answer.
#include <gtk/gtk.h>

#include "desktop/gtk/facilities_gtk.hpp"
#include "desktop/gtk/gtk_backend.hpp"
#include "desktop/oneshot.hpp"

namespace lv::desktop::gtk {
namespace {

GtkMessageType message_type(DialogKind kind) {
  switch (kind) {
    case DialogKind::warning:
      return GTK_MESSAGE_WARNING;
    case DialogKind::error:
      return GTK_MESSAGE_ERROR;
    case DialogKind::info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

// The answer's way back. The dialog owns it: an answer sends it, and a
// dialog destroyed before any answer (its X window destroyed from outside,
// the loop ending) drops it unsent, which the asking thread reads as "no
// answer" instead of waiting for ever.
struct OpenDialog {
  oneshot::Sender<bool> answer;
};

void show_on_main(const MessageDialog& d, oneshot::Sender<bool> answer) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), message_type(d.kind), GTK_BUTTONS_NONE,
                                             "%s", d.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), d.title.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), d.ok_label.c_str(), GTK_RESPONSE_ACCEPT);
  gtk_dialog_add_button(GTK_DIALOG(dialog), d.cancel_label.c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  g_object_set_data_full(G_OBJECT(dialog), "larkvault-answer", new OpenDialog{std::move(answer)},
                         [](gpointer data) { delete static_cast<OpenDialog*>(data); });
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* self, gint response, gpointer) {
                     auto* open = static_cast<OpenDialog*>(g_object_get_data(G_OBJECT(self), "larkvault-answer"));
                     // Only the confirm button says yes; cancel, Esc and the close box say no.
                     if (open != nullptr) static_cast<void>(open->answer.send(response == GTK_RESPONSE_ACCEPT));
                     gtk_widget_destroy(GTK_WIDGET(self));
                   }),
                   nullptr);
  // Destroyed before an answer: let go of the way back now, not whenever the
  // last reference to the widget goes.
  g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget* self, gpointer) {
                     g_object_set_data(G_OBJECT(self), "larkvault-answer", nullptr);
                   }),
                   nullptr);
  gtk_widget_show_all(dialog);
  gtk_window_present(GTK_WINDOW(dialog));
}

class GtkDialogs final : public Dialogs {
 public:
  explicit GtkDialogs(GtkBackend& backend) : backend_(backend) {}
  Result<bool> blocking_show(const MessageDialog& dialog) override {
    // Waiting here on the main thread would stop the loop that shows it.
    if (backend_.on_main_thread()) return make_error("a message dialog cannot be awaited on the main thread");
    auto [tx, rx] = oneshot::channel<bool>();
    auto posted = backend_.post([dialog, tx = std::move(tx)]() mutable { show_on_main(dialog, std::move(tx)); });
    if (!posted) return make_error("the message dialog could not be shown: " + posted.error().message);
    auto answer = rx.blocking_recv();
    if (!answer) return make_error("the message dialog gave no answer");
    return *answer;
  }

 private:
  GtkBackend& backend_;
};

}  // namespace

std::shared_ptr<Dialogs> make_dialogs(GtkBackend& backend) { return std::make_shared<GtkDialogs>(backend); }

}  // namespace lv::desktop::gtk
