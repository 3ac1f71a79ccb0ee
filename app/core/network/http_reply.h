#pragma once
// The reply a RequestError carries when the service answered with a status outside 200..299.

#include "core/errors.h"

#include "core/json/json.h"

struct HttpReply
{
    int status = 0;
    Json body;           // decoded JSON body; null when empty or not JSON
    QByteArray rawBody;  // the bytes as they came
};
