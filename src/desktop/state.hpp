// Managed state: one value per type, reached by the type.
#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace lv::desktop {

class StateRegistry {
 public:
  // False (and nothing changes) when a value of T is already managed.
  template <class T>
  bool put(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    return values_.emplace(std::type_index(typeid(T)), std::shared_ptr<void>(std::move(value))).second;
  }

  // Drops every value (a test's teardown: values may hold the application).
  void clear() {
    std::unordered_map<std::type_index, std::shared_ptr<void>> gone;
    std::lock_guard lock(mutex_);
    gone.swap(values_);
  }

  template <class T>
  T* get() const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

[[noreturn]] void state_not_managed(const char* type_name);

}  // namespace lv::desktop
