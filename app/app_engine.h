#pragma once
// What Runner sees of App. Runner does not link App: it loads the library at run time and asks it
// for an engine through the one exported C function below.

#include "core/platform/platform_registry.h"

class QWidget;

class AppEngine
{
public:
    virtual ~AppEngine() = default;
    // The registry the host registers its native services into.
    virtual platform::Registry &registry() = 0;
    // The root view that fills the host's window.
    virtual QWidget *rootView() = 0;
    // Runs App's entry. Start-up proceeds on the event loop, after the host has registered its
    // services.
    virtual void run() = 0;
};

#define QUELVARA_ENGINE_SYMBOL "quelvara_create_engine"
using CreateEngineFn = AppEngine *(*)();
