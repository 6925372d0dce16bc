// A one-shot reply channel: one sender, one receiver, at most one value.
// Carries a main-thread result back to a waiting task.
//
//   auto [tx, rx] = oneshot::channel<int>();
//   app.run_on_main_thread([tx = std::move(tx)]() mutable { tx.send(42); });
//   Result<int> v = co_await rx.recv();  // "channel closed" if tx is dropped unsent
#pragma once

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/execution/outstanding_work.hpp>
#include <asio/post.hpp>
#include <asio/prefer.hpp>
#include <asio/use_awaitable.hpp>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "base/result.hpp"
#include "desktop/runtime.hpp"
#include "desktop/unique_function.hpp"

namespace lv::desktop::oneshot {

inline constexpr const char* kChannelClosed = "channel closed";

namespace detail {
template <class T>
struct Shared {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<T> value;
  bool sender_gone = false;
  bool receiver_gone = false;
  UniqueFunction<void(Result<T>)> waiter;  // a suspended recv(), at most one
};
}  // namespace detail

template <class T>
class Sender {
 public:
  explicit Sender(std::shared_ptr<detail::Shared<T>> s) : s_(std::move(s)) {}
  Sender(Sender&&) noexcept = default;
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      close();
      s_ = std::move(other.s_);
    }
    return *this;
  }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  ~Sender() { close(); }

  // Delivers the value. When the receiver is already gone the value is
  // handed back; std::nullopt means it was delivered (or is waiting to be taken).
  std::optional<T> send(T value) {
    if (!s_) return std::optional<T>(std::move(value));
    auto s = std::move(s_);
    UniqueFunction<void(Result<T>)> waiter;
    {
      std::lock_guard lock(s->mutex);
      s->sender_gone = true;
      if (s->receiver_gone) return std::optional<T>(std::move(value));
      if (s->waiter) {
        waiter = std::move(s->waiter);
      } else {
        s->value.emplace(std::move(value));
        s->ready.notify_all();
        return std::nullopt;
      }
    }
    waiter(Result<T>(std::move(value)));
    return std::nullopt;
  }

  bool is_closed() const {
    if (!s_) return true;
    std::lock_guard lock(s_->mutex);
    return s_->receiver_gone;
  }

 private:
  void close() {
    if (!s_) return;
    auto s = std::move(s_);
    UniqueFunction<void(Result<T>)> waiter;
    {
      std::lock_guard lock(s->mutex);
      s->sender_gone = true;
      s->ready.notify_all();
      waiter = std::move(s->waiter);
    }
    if (waiter) waiter(make_error(kChannelClosed));
  }
  std::shared_ptr<detail::Shared<T>> s_;
};

template <class T>
class Receiver {
 public:
  explicit Receiver(std::shared_ptr<detail::Shared<T>> s) : s_(std::move(s)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&&) noexcept = default;
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() {
    if (!s_) return;
    std::lock_guard lock(s_->mutex);
    s_->receiver_gone = true;
  }

  // Waits inside a task, holding no thread. Gives the value, or
  // "channel closed" when the sender was dropped without sending.
  Task<Result<T>> recv() {
    auto s = s_;
    return asio::async_initiate<const asio::use_awaitable_t<>&, void(Result<T>)>(
        [s](auto handler) {
          auto work = asio::prefer(asio::get_associated_executor(handler),
                                   asio::execution::outstanding_work.tracked);
          auto resume = [handler = std::move(handler), work](Result<T> r) mutable {
            asio::post(work, [handler = std::move(handler), r = std::move(r)]() mutable {
              std::move(handler)(std::move(r));
            });
          };
          std::unique_lock lock(s->mutex);
          if (s->value) {
            Result<T> r(std::move(*s->value));
            s->value.reset();
            lock.unlock();
            resume(std::move(r));
          } else if (s->sender_gone) {
            lock.unlock();
            resume(make_error(kChannelClosed));
          } else {
            s->waiter = std::move(resume);
          }
        },
        asio::use_awaitable);
  }

  // Waits on the calling thread (for code outside the runtime).
  Result<T> blocking_recv() {
    std::unique_lock lock(s_->mutex);
    s_->ready.wait(lock, [&] { return s_->value.has_value() || s_->sender_gone; });
    if (!s_->value) return make_error(kChannelClosed);
    Result<T> r(std::move(*s_->value));
    s_->value.reset();
    return r;
  }

 private:
  std::shared_ptr<detail::Shared<T>> s_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> channel() {
  auto s = std::make_shared<detail::Shared<T>>();
  return {Sender<T>(s), Receiver<T>(s)};
}

}  // namespace lv::desktop::oneshot
