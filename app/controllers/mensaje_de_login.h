#pragma once
// The text shown to the user when a sign-in call fails (password or Google sign-in, business choice,
// password reset). The registration has its own wording.

#include <QString>

#include <exception>

// First match wins: anything that is not a failed request of the service client gives the generic
// message; a request with no reply, the connection message; a 429 reply, the wait message; else the
// reply's message for "email", then for "password", then its general message.
QString mensajeDeLogin(const std::exception &error);
// The same for a caught failure (a state entry's error); a null pointer or a failure that is not a
// std::exception gives the generic message.
QString mensajeDeLogin(const std::exception_ptr &error);
