#pragma once
// The root view: sets the application's title and light theme, and wraps the navigator once in the
// update gate and, inside it, the contract gate, so every page and dialog lies inside both. The
// first page is the splash. Made inside a window, it is shown, and the window drawn again, once the
// splash has settled on what is drawn first.

#include <QPointer>
#include <QWidget>

class ActualizacionGate;
class AppNavigator;
class ContratoGate;

class MainApp : public QWidget
{
    Q_OBJECT
public:
    // The application's own build number, given to the update gate.
    static constexpr int kBuildNumber = 3;
    static QString title();

    explicit MainApp(QWidget *parent = nullptr);
    ~MainApp() override;

    ActualizacionGate *actualizacionGate() const { return actualizacionGate_; }
    ContratoGate *contratoGate() const { return contratoGate_; }
    AppNavigator *navigator() const { return navigator_; }

private:
    void release();

    AppNavigator *navigator_;
    ContratoGate *contratoGate_;
    ActualizacionGate *actualizacionGate_;
    QPointer<QWidget> heldWindow_;
};
