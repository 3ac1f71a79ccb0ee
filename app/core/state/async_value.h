#pragma once
// The value of an asynchronous state entry: loading, data or error. While an entry reads again it
// keeps what it had (a value and/or an error). A refresh (the same input read again) keeps a value a
// screen may go on showing; a reload (an input the entry watches changed: a holder, the week, the
// filter) keeps the previous value only as the old input's, marked by isPreviousInput(): a screen
// must not show it under the new input.

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace state {

// The text of a failure: AppError's message, what() of other exceptions.
QString errorMessage(const std::exception_ptr &error);

template<typename T>
class AsyncValue
{
public:
    // Loading with nothing before it.
    AsyncValue() = default;

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.state_ = State::Data;
        v.value_.emplace(std::move(value));
        return v;
    }
    static AsyncValue error(std::exception_ptr error)
    {
        AsyncValue v;
        v.state_ = State::Error;
        v.error_ = std::move(error);
        return v;
    }

    // A read is running (or waits for its next attempt). A previous value or error may be there.
    bool isLoading() const { return state_ == State::Loading; }
    // The last read gave this value.
    bool hasData() const { return state_ == State::Data; }
    // The last read failed (and no read runs), or a read runs after a failure.
    bool hasError() const { return bool(error_); }
    // A value is there: the current one, or the previous one while loading or after an error.
    bool hasValue() const { return value_.has_value(); }

    // Loading after an invalidation, with something to keep showing meanwhile.
    bool isRefreshing() const { return isLoading() && refreshing_ && (hasValue() || hasError()); }
    // Loading because a watched entry changed, with the previous value still at hand.
    bool isReloading() const { return isLoading() && !refreshing_ && (hasValue() || hasError()); }
    // The value there belongs to another input than the one read now or last: an input the entry
    // watches changed since it was read, and no read of the new input has brought a value yet (it
    // runs, or it failed). It stays so through a refresh or a retry, until a value is read.
    bool isPreviousInput() const { return previousInput_ && value_.has_value(); }
    // A value of the current input is there (the current one, or the last one while refreshing
    // or after a refresh that failed).
    bool hasCurrentValue() const { return hasValue() && !isPreviousInput(); }

    // The value; only when hasValue() (otherwise a programming error, std::logic_error).
    const T &value() const
    {
        if (!value_)
            throw std::logic_error("AsyncValue::value() without a value");
        return *value_;
    }
    T valueOr(T fallback) const { return value_ ? *value_ : std::move(fallback); }

    std::exception_ptr error() const { return error_; }
    QString errorMessage() const { return error_ ? state::errorMessage(error_) : QString(); }
    void rethrowError() const
    {
        if (error_)
            std::rethrow_exception(error_);
    }
    template<typename E>
    bool errorIs() const
    {
        if (!error_)
            return false;
        try {
            std::rethrow_exception(error_);
        } catch (const E &) {
            return true;
        } catch (...) {
            return false;
        }
    }

    // What a screen shows: loading (but not while refreshing the same input: the last data or error
    // stays), then the error, then the data. A value of a previous input is never given to onData.
    // `onError` takes the message (QString) or the std::exception_ptr.
    template<typename OnData, typename OnError, typename OnLoading>
    decltype(auto) when(OnData &&onData, OnError &&onError, OnLoading &&onLoading) const
    {
        if (isLoading() && (!isRefreshing() || isPreviousInput()))
            return onLoading();
        if (hasError()) {
            if constexpr (std::is_invocable_v<OnError, const QString &>)
                return onError(errorMessage());
            else
                return onError(error_);
        }
        return onData(*value_);
    }

    // The next states, keeping what is there.
    AsyncValue asLoading(bool refreshing) const
    {
        AsyncValue v = *this;
        v.state_ = State::Loading;
        v.refreshing_ = refreshing;
        if (!refreshing)
            v.previousInput_ = v.value_.has_value() || v.error_;
        return v;
    }
    AsyncValue asError(std::exception_ptr error) const
    {
        AsyncValue v = *this;
        v.state_ = State::Error;
        v.error_ = std::move(error);
        v.refreshing_ = false;
        return v;
    }

private:
    enum class State { Loading, Data, Error };
    State state_ = State::Loading;
    std::optional<T> value_;
    std::exception_ptr error_;
    bool refreshing_ = false;
    bool previousInput_ = false; // what is kept was read for another input
};

} // namespace state
