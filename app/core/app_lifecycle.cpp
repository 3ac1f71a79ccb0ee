/*
 * Turns Qt's application states into resumed() and paused(), using the previous state and whether
 * the application was ever active.
 */
#include "core/app_lifecycle.h"

#include <QGuiApplication>

AppLifecycle &AppLifecycle::instance()
{
    // Never deleted: views may still disconnect from it while the application winds down.
    static AppLifecycle *lifecycle = new AppLifecycle;
    return *lifecycle;
}

AppLifecycle::AppLifecycle()
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        state_ = app->applicationState();
        // An application already active here has had its first activation, so the next one is a
        // return.
        everActive_ = state_ == Qt::ApplicationActive;
        connect(app, &QGuiApplication::applicationStateChanged, this, &AppLifecycle::setState);
    }
}

void AppLifecycle::setState(Qt::ApplicationState state)
{
    if (state == state_)
        return;
    // Only leaving the active state pauses: inactive to hidden emits nothing.
    const bool wasActive = state_ == Qt::ApplicationActive;
    state_ = state;
    if (state == Qt::ApplicationActive) {
        const bool returning = everActive_;
        everActive_ = true;
        if (returning)
            Q_EMIT resumed();
    } else if (wasActive) {
        Q_EMIT paused();
    }
}
