#include "sonda_arranque.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>

namespace {

qint64 ahoraNs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

class Sonda : public QObject
{
public:
    Sonda(QSet<QString> nombres, QObject *parent) : QObject(parent), pendientes_(std::move(nombres)) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && !expuesta_ && watched->isWindowType()
            && static_cast<QWindow *>(watched)->isExposed()) {
            expuesta_ = true;
            std::printf("sonda expuesta %lld\n", ahoraNs());
            std::fflush(stdout);
        } else if (event->type() == QEvent::Paint && watched->isWidgetType() && !pendientes_.isEmpty()) {
            // A screen covered by its opaque children is not painted itself: the first paint of the
            // widget or of anything inside it counts. The paint is delivered before the window's
            // contents are flushed to the screen; what is posted now runs once that is over.
            for (QWidget *w = static_cast<QWidget *>(watched); w; w = w->parentWidget()) {
                if (!pendientes_.remove(w->objectName()))
                    continue;
                const QString nombre = w->objectName();
                QMetaObject::invokeMethod(
                        this,
                        [nombre]() {
                            std::printf("sonda dibujada %s %lld\n", qPrintable(nombre), ahoraNs());
                            std::fflush(stdout);
                        },
                        Qt::QueuedConnection);
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QSet<QString> pendientes_;
    bool expuesta_ = false;
};

} // namespace

void instalarSondaArranque()
{
    if (!qEnvironmentVariableIsSet("QUELVARA_SONDA_ARRANQUE") || !qApp)
        return;
    const QStringList nombres
            = qEnvironmentVariable("QUELVARA_SONDA_ARRANQUE").split(QLatin1Char(','), Qt::SkipEmptyParts);
    qApp->installEventFilter(new Sonda(QSet<QString>(nombres.begin(), nombres.end()), qApp));
}
