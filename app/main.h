#pragma once
// App's start-up, separate from the engine so that tests can run it into a widget of their own.

#include "core/environment.h"
#include "services/deep_link_service.h"

#include <QString>

class MainApp;
class QWidget;

struct StartupOptions
{
    QString envAsset = environment::defaultAssetPath();
    quint16 listenerPort = DeepLinkService::kPort;
};

// Runs the start-up into `root` (the view the host installed), each step after the previous one:
// loads the ".env" asset, binds the loopback sign-in listener (its failure does not stop anything),
// then shows MainApp inside the run's state container. Returns the root view, or nullptr when the
// asset is missing or empty: the error is logged and no view is shown.
MainApp *startApp(QWidget *root, const StartupOptions &options = {});
