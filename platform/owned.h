// TOwned: a move-only owner of one handle that closes it on every path out of a scope.
//
// `Traits` gives the handle's empty value (`kNull`) and how to close it (`Close`). Owners never
// throw and cannot be copied; `Release` hands the handle over without closing it.
#pragma once

template <class Handle, class Traits>
class TOwned {
 public:
  TOwned() = default;
  explicit TOwned(Handle handle) : handle_(handle) {}
  TOwned(const TOwned&) = delete;
  TOwned& operator=(const TOwned&) = delete;
  TOwned(TOwned&& other) noexcept : handle_(other.Release()) {}
  TOwned& operator=(TOwned&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~TOwned() { Reset(); }

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != Traits::kNull; }

  // Closes what is held and hands out the slot, for calls that return a handle through a
  // pointer.
  Handle* Out() {
    Reset();
    return &handle_;
  }

  Handle Release() {
    Handle handle = handle_;
    handle_ = Traits::kNull;
    return handle;
  }

  void Reset(Handle handle = Traits::kNull) {
    if (handle_ != Traits::kNull) Traits::Close(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = Traits::kNull;
};
