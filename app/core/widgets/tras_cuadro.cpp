/*
 * An event filter, made a child of the widget, waits for a frame and then deletes itself. Once the
 * widget is shown, it also watches the top-level window and its native handle. A frame event and
 * the timer both lead to correr(), and whichever gets there first takes the work.
 */
#include "core/widgets/tras_cuadro.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

class TrasSuCuadro : public QObject
{
public:
    TrasSuCuadro(QWidget *widget, std::function<void()> run, std::chrono::milliseconds sinCuadro)
        : QObject(widget), widget_(widget), run_(std::move(run))
    {
        widget_->installEventFilter(this);
        if (widget_->isVisible())
            vigilarVentana();
        QTimer::singleShot(sinCuadro, this, [this]() { correr(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Filters see an event before its target does, so the call is queued to let the paint
        // happen first, and returning false lets the event through. Several frame events may queue
        // several calls; correr() ignores those after the first.
        if (watched == widget_ && event->type() == QEvent::Show) {
            vigilarVentana();
        } else if (((watched == ventana_ && event->type() == QEvent::UpdateRequest)
                    || (watched == nativa_ && event->type() == QEvent::Expose))
                   && nativa_ && nativa_->isExposed() && widget_->isVisible()) {
            // An update of a window not yet on screen draws nothing.
            QMetaObject::invokeMethod(this, [this]() { correr(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void vigilarVentana()
    {
        if (ventana_)
            return;
        ventana_ = widget_->window();
        ventana_->installEventFilter(this);
        if ((nativa_ = ventana_->windowHandle()))
            nativa_->installEventFilter(this);
    }

    void correr()
    {
        if (!run_)
            return;
        widget_->removeEventFilter(this);
        if (ventana_)
            ventana_->removeEventFilter(this);
        if (nativa_)
            nativa_->removeEventFilter(this);
        // Emptied before the call, so an event loop opened by the work cannot start it again.
        std::exchange(run_, nullptr)();
        deleteLater();
    }

    QWidget *widget_;
    QPointer<QWidget> ventana_;
    QPointer<QWindow> nativa_;
    std::function<void()> run_;
};

} // namespace

void trasSuCuadro(QWidget *widget, std::function<void()> run, std::chrono::milliseconds sinCuadro)
{
    new TrasSuCuadro(widget, std::move(run), sinCuadro);
}
