/*
 * Tests the one-shot channel. A single value goes from a sender to a receiver that is either
 * awaited on a runtime or blocked on. Dropping the sender closes the channel with a channel closed
 * error, and sending after the receiver is gone returns the value to the sender.
 */
#include "desktop/oneshot.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "run_task.hpp"

namespace lv::desktop {
namespace {

using test::run_task;

// Awaits the receiver inside a task, so run_task can wait for it from the test thread.
Task<Result<std::string>> receive(oneshot::Receiver<std::string> rx) { co_return co_await rx.recv(); }

TEST(Oneshot, ValueArrivesWhetherSentBeforeOrWhileWaiting) {
  Runtime rt(2);
  {
    auto [tx, rx] = oneshot::channel<std::string>();
    // send returns an empty optional when the value was taken. The value is kept until the
    // receiver waits.
    EXPECT_FALSE(tx.send("early").has_value());
    auto r = run_task(rt, receive(std::move(rx)));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, "early");
  }
  {
    auto [tx, rx] = oneshot::channel<std::string>();
    std::thread sender([tx = std::move(tx)]() mutable {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      static_cast<void>(tx.send("late"));
    });
    // The sender sleeps first, so the receiver is normally already suspended in recv when the
    // value arrives.
    auto r = run_task(rt, receive(std::move(rx)));
    sender.join();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, "late");
  }
}

TEST(Oneshot, DroppedSenderClosesTheChannel) {
  Runtime rt(2);
  {  // dropped before the wait
    auto [tx, rx] = oneshot::channel<std::string>();
    { auto gone = std::move(tx); }
    auto r = run_task(rt, receive(std::move(rx)));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "channel closed");
  }
  {  // dropped while waiting
    auto [tx, rx] = oneshot::channel<std::string>();
    std::thread dropper([tx = std::move(tx)]() mutable {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      auto gone = std::move(tx);
    });
    auto r = run_task(rt, receive(std::move(rx)));
    dropper.join();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "channel closed");
  }
  {  // blocking side
    auto [tx, rx] = oneshot::channel<int>();
    { auto gone = std::move(tx); }
    auto r = rx.blocking_recv();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "channel closed");
  }
}

TEST(Oneshot, SendingToAGoneReceiverHandsTheValueBack) {
  auto [tx, rx] = oneshot::channel<std::string>();
  { auto gone = std::move(rx); }
  // is_closed turns true once the receiver is destroyed, and send then hands the value back
  // instead of losing it.
  EXPECT_TRUE(tx.is_closed());
  auto back = tx.send("secret");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, "secret");
}

TEST(Oneshot, BlockingReceiveGetsTheValue) {
  auto [tx, rx] = oneshot::channel<int>();
  std::thread sender([tx = std::move(tx)]() mutable { static_cast<void>(tx.send(5)); });
  auto r = rx.blocking_recv();
  sender.join();
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, 5);
}

}  // namespace
}  // namespace lv::desktop
