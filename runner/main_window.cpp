#include "main_window.h"

#include "app_engine.h"
#include "services/native_services.h"

#include <QLibrary>
#include <QScreen>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    const QSize available = screen() ? screen()->availableGeometry().size() : kPreferredSize;
    setMinimumSize(kMinimumSize.boundedTo(available));
    resize(firstSize(available));
}

QSize MainWindow::firstSize(const QSize &available)
{
    // The window's frame (title bar, borders) is drawn around this size: leave room for it.
    const QSize room = (available - QSize(16, 48)).expandedTo(kMinimumSize.boundedTo(available));
    return kPreferredSize.boundedTo(room);
}

MainWindow::~MainWindow()
{
    // The root view belongs to the window; the engine and then the library go after it.
    delete takeCentralWidget();
    delete engine_;
    engine_ = nullptr;
    // The library stays mapped until the process ends: objects of its classes may still be queued.
}

bool MainWindow::startEngine(const QString &libraryPath, QString *error)
{
    library_ = std::make_unique<QLibrary>(libraryPath);
    library_->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library_->load()) {
        if (error)
            *error = library_->errorString();
        return false;
    }
    auto create = reinterpret_cast<CreateEngineFn>(library_->resolve(QUELVARA_ENGINE_SYMBOL));
    if (!create) {
        if (error)
            *error = library_->errorString();
        return false;
    }

    // 1. The engine: loads App and runs its entry (start-up continues on the event loop).
    engine_ = create();
    // 2. The window's frame as it was set up.
    const QRect frame = geometry();
    // 3. Install the root view.
    setCentralWidget(engine_->rootView());
    // 4. Put the frame back: installing the view must not move or resize the window.
    setGeometry(frame);
    // 5. The native services, in their fixed order.
    registerGeneratedPlugins(engine_->registry(), this);
    engine_->run();
    return true;
}
