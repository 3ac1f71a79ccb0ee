#pragma once
// The stand-in's demo data with its demo user signed in from the keychain, for tests that open the
// program's pages as that user meets them (every page has something to show): the fake keychain
// holds the demo token, the fake service serves the demo routes and the container's API client
// talks to it.
//
//     testkit::DemoConSesion demo;
//     QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
//     QVERIFY(demo.sesionLista());

#include "core/state/state.h"
#include "fake_platform.h"
#include "fake_service.h"

#include <QString>

namespace testkit {

struct DemoConSesion
{
    DemoConSesion();
    // Waits until the session restored from the keychain holds the demo user.
    bool sesionLista();

    FakePlatform plataforma;
    FakeService servicio;
    QString error; // why the demo routes did not load; empty when they did
    state::Container contenedor;
};

} // namespace testkit
