#pragma once

#include <QMainWindow>

#include <memory>

class AppEngine;
class QLibrary;

// The main window: loads App, installs its root view and registers the native services.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The size the window opens with, and the smallest it can be made, at which every page still
    // works. The first size is kept inside `available` (the screen without its panels).
    static constexpr QSize kPreferredSize {1280, 800};
    static constexpr QSize kMinimumSize {640, 560};
    static QSize firstSize(const QSize &available);

    // Loads App from `libraryPath` and starts it; false (with `error` set) when it cannot be loaded.
    bool startEngine(const QString &libraryPath, QString *error);

private:
    std::unique_ptr<QLibrary> library_;
    AppEngine *engine_ = nullptr; // owned: deleted before the library is unloaded
};
