/*
 * Watches the content widget of a scroll area and, on each layout request there, queues a layout
 * request to the area itself. The filter is a child of the area and so ends with it. The watched
 * widget is compared with the current content, so one replaced later is ignored.
 */
#include "core/widgets/seguir_contenido.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>

namespace {

class SeguirContenido : public QObject
{
public:
    explicit SeguirContenido(QScrollArea *area) : QObject(area), area_(area) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // After the content's own layout has run: the area then sizes it anew.
        if (event->type() == QEvent::LayoutRequest && watched == area_->widget())
            QMetaObject::invokeMethod(
                    area_,
                    [area = QPointer<QScrollArea>(area_)]() {
                        if (!area)
                            return;
                        QEvent request(QEvent::LayoutRequest);
                        QCoreApplication::sendEvent(area, &request);
                    },
                    Qt::QueuedConnection);
        // The event goes on to the content, whose own layout still needs it.
        return false;
    }

private:
    QScrollArea *area_;
};

} // namespace

void seguirAltoDelContenido(QScrollArea *area)
{
    if (area && area->widget())
        area->widget()->installEventFilter(new SeguirContenido(area));
}
