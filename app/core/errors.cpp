/*
 * The parts of RequestError that need the complete HttpReply type, which errors.h only
 * forward-declares.
 */
#include "core/errors.h"

#include "core/network/http_reply.h"

RequestError RequestError::withReply(HttpReply reply, QString message)
{
    // The private constructor leaves the reply empty, so only this function can make hasReply()
    // true.
    RequestError e(std::move(message));
    e.reply_ = std::make_shared<const HttpReply>(std::move(reply));
    return e;
}

int RequestError::status() const
{
    return reply_ ? reply_->status : 0;
}
