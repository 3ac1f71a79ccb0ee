#pragma once
// The failures of the application. Every failure is an exception derived from AppError; a
// coroutine started from the event loop goes through launch() (core/async.h), which catches them.

#include <QByteArray>
#include <QString>

#include "core/json/json_fwd.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>

class AppError : public std::exception
{
public:
    explicit AppError(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}
    const char *what() const noexcept override { return utf8_.c_str(); }
    const QString &message() const { return message_; }

private:
    QString message_;
    std::string utf8_;
};

// A reply of the service that is not a success (core/network/http_reply.h).
struct HttpReply;

// A request that failed: either the service answered with a status outside 200..299 (reply set),
// or no reply arrived at all (refused, reset, host not found, time-out). Offline paths start only
// on the latter.
class RequestError : public AppError
{
public:
    enum class NoReplyKind { None, ConnectionRefused, HostNotFound, Timeout, ConnectionClosed, Other };

    static RequestError withReply(HttpReply reply, QString message);
    static RequestError noReply(NoReplyKind kind, QString message)
    {
        RequestError e(std::move(message));
        e.kind_ = kind;
        return e;
    }

    bool hasReply() const { return reply_ != nullptr; }
    // The reply, or nullptr when none arrived. Reading it needs core/network/http_reply.h.
    const HttpReply *reply() const { return reply_.get(); }
    int status() const;
    NoReplyKind noReplyKind() const { return kind_; }

private:
    explicit RequestError(QString message) : AppError(std::move(message)) {}
    std::shared_ptr<const HttpReply> reply_;
    NoReplyKind kind_ = NoReplyKind::None;
};

// A reply (or stored value) whose shape does not match what the reader expects. Never retried.
class FormatError : public AppError
{
public:
    explicit FormatError(QString message, QString key = {})
        : AppError(std::move(message)), key_(std::move(key)) {}
    const QString &key() const { return key_; }

private:
    QString key_;
};

// A platform handler answered with an error.
class PlatformException : public AppError
{
public:
    PlatformException(QString code, QString message)
        : AppError(std::move(message)), code_(std::move(code)) {}
    const QString &code() const { return code_; }

private:
    QString code_;
};

// No handler is registered for the method.
class MissingPluginException : public AppError
{
public:
    explicit MissingPluginException(const QString &method)
        : AppError(QStringLiteral("No hay implementación para el método %1").arg(method)),
          method_(method) {}
    const QString &method() const { return method_; }

private:
    QString method_;
};
