// App's entry: the engine Runner asks for, the root view, and the start-up.

#include "app_engine.h"
#include "core/logging.h"
#include "core/platform/app_plugins.h"
#include "core/platform/platform_channel.h"

#include <QPalette>
#include <QTimer>
#include <QWidget>

namespace {

const QColor kDeepBackground(0x1E, 0x18, 0x30);

class Engine : public AppEngine
{
public:
    Engine()
    {
        root_ = new QWidget;
        root_->setObjectName(QStringLiteral("appRoot"));
        root_->setAutoFillBackground(true);
        QPalette p = root_->palette();
        p.setColor(QPalette::Window, kDeepBackground);
        root_->setPalette(p);
    }

    platform::Registry &registry() override { return PlatformChannel::instance(); }
    QWidget *rootView() override { return root_; }

    void run() override
    {
        registerAppPlugins(PlatformChannel::instance());
        QTimer::singleShot(0, root_, [this]() { start(); });
    }

private:
    void start()
    {
        if (QWidget *w = root_->window())
            w->setWindowTitle(QStringLiteral("Gestión Quelvara"));
        qCInfo(lcApp) << "App iniciada";
    }

    QWidget *root_;
};

} // namespace

extern "C" Q_DECL_EXPORT AppEngine *quelvara_create_engine()
{
    return new Engine;
}
