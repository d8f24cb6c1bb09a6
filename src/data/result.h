#pragma once

#include <QString>

#include <type_traits>
#include <utility>

namespace divez {

// The outcome of everything that can fail: success with a value, or a
// failure with the reason in words the screen can show (the layers below the
// screens never show messages). Marked [[nodiscard]] so no failure is
// dropped: a caller either handles it or says so with Ignore().
//
//   Result<int> Count(...);        if (auto n = Count(...)) use(*n); else show(n.error);
//   Result<> Save(...);            if (const auto r = Save(...); !r) show(r.error);
template <class T = void>
struct [[nodiscard]] Result {
    bool ok = true;
    QString error;
    T value{};

    static Result Ok(T v) { return Result{true, {}, std::move(v)}; }
    static Result Fail(const QString& why) { return Result{false, why, T{}}; }
    // A failure of another result type carried on.
    template <class U>
    static Result FailFrom(const Result<U>& other) { return Fail(other.error); }

    explicit operator bool() const { return ok; }
    const T& operator*() const { return value; }
    T& operator*() { return value; }
    const T* operator->() const { return &value; }
    T* operator->() { return &value; }
    // The value, or `fallback` on failure.
    T ValueOr(T fallback) const { return ok ? value : std::move(fallback); }
    // Says in the code that a failure here changes nothing for the caller.
    void Ignore() const {}
};

template <>
struct [[nodiscard]] Result<void> {
    bool ok = true;
    QString error;

    static Result Ok() { return {}; }
    static Result Fail(const QString& why) { return {false, why}; }
    template <class U>
    static Result FailFrom(const Result<U>& other) { return Fail(other.error); }

    explicit operator bool() const { return ok; }
    void Ignore() const {}
};

// The data layer's name for a result without a value.
using DbResult = Result<void>;

}  // namespace divez
