// App's entry: the engine Runner asks for, the root view, and the start-up.

#include "main.h"

#include "app_engine.h"
#include "core/logging.h"
#include "core/platform/app_plugins.h"
#include "core/platform/platform_channel.h"
#include "core/state/state.h"
#include "core/theme/app_colors.h"
#include "core/widgets/negocio_brand.h"
#include "core/widgets/tras_cuadro.h"
#include "screens/app/main_app.h"

#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

#include <exception>

namespace {

// The run's state container: one for the whole run, created without overrides; every provider
// lives in it and MainApp is shown inside it. It goes with the root view.
void createRunContainer(QWidget *root)
{
    if (!state::Container::current())
        new state::Container({}, root);
}

class Engine : public AppEngine
{
public:
    Engine()
    {
        root_ = new QWidget;
        root_->setObjectName(QStringLiteral("appRoot"));
        root_->setAutoFillBackground(true);
        QPalette p = root_->palette();
        p.setColor(QPalette::Window, QColor::fromRgba(AppColors::deep));
        root_->setPalette(p);
    }

    platform::Registry &registry() override { return PlatformChannel::instance(); }
    QWidget *rootView() override { return root_; }

    void run() override
    {
        registerAppPlugins(PlatformChannel::instance());
        root_->window()->setWindowTitle(MainApp::title());
        // Showing the window waits for nothing of App: its pages, theme and services are made
        // right after the root view's first frame (the deep background of an empty window), while
        // a worker parses the brand's animation the first page shows.
        NegocioBrand::anticiparAnimacion();
        trasSuCuadro(root_, [this]() { startApp(root_); });
    }

private:
    QWidget *root_;
};

} // namespace

MainApp *startApp(QWidget *root, const StartupOptions &options)
{
    try {
        environment::load(options.envAsset);
    } catch (const std::exception &e) {
        qCCritical(lcApp) << "Inicio detenido:" << e.what();
        return nullptr;
    }

    DeepLinkService::initialize(options.listenerPort);

    createRunContainer(root);
    auto *app = new MainApp(root);
    QLayout *layout = root->layout();
    if (!layout) {
        layout = new QVBoxLayout(root);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(app);
    root->window()->setWindowTitle(MainApp::title());
    qCInfo(lcApp) << "App iniciada";
    return app;
}

extern "C" Q_DECL_EXPORT AppEngine *quelvara_create_engine()
{
    return new Engine;
}
