#pragma once
// The application's passage between foreground and background. `resumed` is emitted when the
// application becomes active again after it had been active and then left (another application
// took the focus, the window was minimised or hidden): the first activation at start-up is not a
// return. Views that re-read data on return connect to it.
//
// Tests call setState() to play a user leaving and coming back.

#include <QObject>

class AppLifecycle : public QObject
{
    Q_OBJECT
public:
    // The lifecycle of the run; follows QGuiApplication's application state once a QGuiApplication
    // exists.
    static AppLifecycle &instance();

    bool isActive() const { return state_ == Qt::ApplicationActive; }

    // Takes a new application state (what QGuiApplication reports; tests call it directly).
    void setState(Qt::ApplicationState state);

Q_SIGNALS:
    void resumed();
    void paused();

private:
    AppLifecycle();

    Qt::ApplicationState state_ = Qt::ApplicationInactive;
    bool everActive_ = false;
};
