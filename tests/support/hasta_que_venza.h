#pragma once
// Waits for what follows a time-out (a request the fake service never answers): until `listo`,
// moves the clock a second at a time, so that whatever the time-out's end shows for a few seconds
// (a transient message) is still there when `listo` looks.

#include "fake_clock.h"
#include "test_helpers.h"

#include <chrono>
#include <functional>

namespace testkit {

inline bool hastaQueVenza(FakeClock &reloj, const std::function<bool()> &listo)
{
    return waitUntil([&]() {
        if (listo())
            return true;
        reloj.advance(std::chrono::seconds(1));
        return false;
    });
}

} // namespace testkit
