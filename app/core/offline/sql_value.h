#pragma once
// One value of a companion: absent (the statement leaves the column out), present with a value, or
// present and null (the statement writes SQL NULL). std::optional alone cannot tell the last two
// apart from the first.

#include <QDateTime>
#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

namespace db {

// Written into a companion to store SQL NULL: `companion.nota = db::sqlNull;`.
struct SqlNull
{
};
inline constexpr SqlNull sqlNull {};

template<typename T>
class Value
{
public:
    using Type = T;

    // Absent.
    Value() = default;
    // Present with a value.
    template<typename U>
    requires(
            std::is_convertible_v<
                    U &&,
                    T> && !std::is_same_v<std::remove_cvref_t<U>, Value> && !std::is_same_v<std::remove_cvref_t<U>, SqlNull>)
            Value(U &&v)
        : state_(std::in_place, std::in_place, std::forward<U>(v))
    { }
    // Present: the value, or null when the optional is empty.
    Value(const std::optional<T> &v) : state_(v) { }
    // Present and null.
    Value(SqlNull) : state_(std::in_place) { }

    static Value absent() { return Value(); }
    static Value null() { return Value(sqlNull); }

    bool present() const { return state_.has_value(); }
    bool isNull() const { return state_.has_value() && !state_->has_value(); }
    // The present value; only when present() && !isNull().
    const T &value() const { return **state_; }
    // The present value as an optional (empty for null); only when present().
    const std::optional<T> &presentValue() const { return *state_; }

    bool operator==(const Value &) const = default;

private:
    std::optional<std::optional<T>> state_;
};

} // namespace db
