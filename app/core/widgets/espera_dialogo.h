#pragma once
// Awaiting a dialog without a nested event loop: `co_await EsperaDialogo(dialogo)` resumes when the
// dialog finishes, with its result, or when it is destroyed unfinished, with QDialog::Rejected.
// Show the dialog (window-modal) before awaiting it.
//
// A destroyed dialog resumes the wait from the event loop, once its destruction is over: QWidget
// announces `destroyed` from its own destructor, while QPointers to the dialog (and to the widget
// whose destruction took it along) still hold it, half destroyed. After the wait a QPointer to
// either is null if it went.

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <coroutine>

class EsperaDialogo
{
public:
    explicit EsperaDialogo(QDialog *dialogo) : dialogo_(dialogo) { }

    bool await_ready() const noexcept { return !dialogo_; }
    void await_suspend(std::coroutine_handle<> h)
    {
        fin_ = QObject::connect(dialogo_, &QDialog::finished, dialogo_, [this, h](int resultado) {
            soltar();
            resultado_ = resultado;
            h.resume();
        });
        destruido_ = QObject::connect(dialogo_, &QObject::destroyed, [this, h]() {
            soltar();
            QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [h]() { h.resume(); }, Qt::QueuedConnection);
        });
    }
    int await_resume() const noexcept { return resultado_; }

private:
    void soltar()
    {
        QObject::disconnect(fin_);
        QObject::disconnect(destruido_);
    }

    QPointer<QDialog> dialogo_;
    QMetaObject::Connection fin_;
    QMetaObject::Connection destruido_;
    int resultado_ = QDialog::Rejected;
};
