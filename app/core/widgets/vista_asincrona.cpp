/*
 * Shows one of three stacked pages (loading, error, content) according to the state of a watched
 * read. The watch set by mostrar() reports each change of the entry; estadoDe() turns it into a
 * page and ponerEstado() shows that page, tells the enclosing frame and emits the signal.
 * refrescar() and reintentar() run the functions mostrar() stored, so before it they do nothing.
 * The optional header sits in the outer column, outside the stack, and so stays visible whichever
 * page shows.
 */
#include "core/widgets/vista_asincrona.h"

#include "core/theme/app_colors.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/etiqueta_ajustada.h"
#include "core/widgets/pila_paginas.h"
#include "core/widgets/spinner.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Ends without suspending; it gives the frame's refresh a task to await once the view is gone.
QCoro::Task<> nada()
{
    co_return;
}

} // namespace

// The pages stand at 0 loading, 1 error, 2 content; setCargando() and setError() rely on those
// places when they insert a replacement. A null content becomes an empty widget, so there is a
// page to show in each state.
VistaAsincrona::VistaAsincrona(QWidget *contenido, const QString &textoError, QWidget *parent)
    : QWidget(parent), paginas_(new PilaPaginas), cargando_(new QWidget), error_(new QWidget),
      contenido_(contenido ? contenido : new QWidget)
{
    setObjectName(QStringLiteral("vistaAsincrona"));

    cargando_->setObjectName(QStringLiteral("vistaCargando"));
    auto *cargandoLayout = new QVBoxLayout(cargando_);
    cargandoLayout->addWidget(new Spinner(QColor::fromRgba(AppColors::purple), 36, 3), 0, Qt::AlignCenter);

    error_->setObjectName(QStringLiteral("vistaError"));
    auto *errorLayout = new QVBoxLayout(error_);
    errorLayout->addStretch(1);
    auto *mensaje = new EtiquetaAjustada(textoError);
    textoError_ = mensaje;
    mensaje->setObjectName(QStringLiteral("vistaErrorTexto"));
    mensaje->setTextFormat(Qt::PlainText);
    mensaje->setWordWrap(true);
    mensaje->setAlignment(Qt::AlignHCenter);
    mensaje->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; background: transparent;")
                                   .arg(QColor::fromRgba(AppColors::muted).name()));
    errorLayout->addWidget(mensaje);
    errorLayout->addSpacing(12);
    auto *reintentar = new QPushButton(QStringLiteral("Reintentar"));
    reintentar->setObjectName(QStringLiteral("botonReintentar"));
    reintentar->setProperty("class", QStringLiteral("outlined"));
    connect(reintentar, &QPushButton::clicked, this, &VistaAsincrona::reintentar);
    errorLayout->addWidget(reintentar, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);

    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    columna->addLayout(paginas_, 1);
    paginas_->setContentsMargins(0, 0, 0, 0);
    paginas_->addWidget(cargando_);
    paginas_->addWidget(error_);
    paginas_->addWidget(contenido_);
    paginas_->setCurrentWidget(cargando_);
}

VistaAsincrona::~VistaAsincrona() = default;

void VistaAsincrona::refrescarDesde(AppScaffold *marco)
{
    // The callback is kept by the frame and may be called after this view is deleted, hence the
    // guarded pointer.
    marco->setRefresco([self = QPointer<VistaAsincrona>(this)]() { return self ? self->refrescar() : nada(); });
}

QCoro::Task<> VistaAsincrona::refrescar()
{
    // Taken before the first suspension: the view may go while the read runs.
    const std::function<QCoro::Task<>()> releer = releer_;
    if (!releer)
        co_return;
    QCoro::Task<> lectura = releer();
    co_await std::move(lectura);
}

void VistaAsincrona::reintentar()
{
    // Only marks the entry as out of date; the pages change when the watch reports the new read.
    if (invalidar_)
        invalidar_();
}

void VistaAsincrona::setCabecera(QWidget *cabecera)
{
    // The cast holds because the constructor installed a QVBoxLayout.
    auto *columna = static_cast<QVBoxLayout *>(layout());
    if (cabecera_) {
        columna->removeWidget(cabecera_);
        cabecera_->deleteLater();
    }
    cabecera_ = cabecera;
    if (!cabecera_)
        return;
    columna->insertWidget(0, cabecera_);
    ponerCabeceraPrimeraEnTab();
}

void VistaAsincrona::ponerCabeceraPrimeraEnTab()
{
    // A widget joins the end of its window's Tab order when it gets its parent, so the header, set
    // after the pages were made, would come after them: Tab from a search would leave the page instead
    // of reaching the list under it. Its focusable widgets are moved, in their own order, right after
    // the view. setTabOrder() anchors only on a widget that takes focus, so the view takes focus for
    // the move and gives it back.
    QList<QWidget *> enCabecera;
    // The focus chain is a ring: the walk starts at the header and stops at the first widget
    // outside it.
    for (QWidget *w = cabecera_; w == cabecera_ || cabecera_->isAncestorOf(w); w = w->nextInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus)
            enCabecera.append(w);
    }
    if (enCabecera.isEmpty())
        return;
    const Qt::FocusPolicy propia = focusPolicy();
    setFocusPolicy(Qt::TabFocus);
    QWidget *anterior = this;
    // Each widget becomes the anchor of the next: with A and B the order is view, A, B.
    for (QWidget *w : std::as_const(enCabecera)) {
        QWidget::setTabOrder(anterior, w);
        anterior = w;
    }
    setFocusPolicy(propia);
}

void VistaAsincrona::setCargando(QWidget *cargando)
{
    if (!cargando)
        return;
    // Asked before the removal, since taking out the current page makes the stack choose another.
    const bool visible = paginas_->currentWidget() == cargando_;
    paginas_->removeWidget(cargando_);
    cargando_->deleteLater();
    paginas_->insertWidget(0, cargando);
    cargando_ = cargando;
    if (visible)
        paginas_->setCurrentWidget(cargando_);
}

void VistaAsincrona::setError(QWidget *error)
{
    if (!error)
        return;
    const bool visible = paginas_->currentWidget() == error_;
    paginas_->removeWidget(error_);
    error_->deleteLater();
    paginas_->insertWidget(1, error);
    error_ = error;
    // The label went with the old page; null keeps ponerTextoError() from writing to a deleted
    // widget.
    textoError_ = nullptr;
    if (visible)
        paginas_->setCurrentWidget(error_);
}

void VistaAsincrona::setTextoError(std::function<QString(const QString &)> texto)
{
    // Used from the next reported failure on; a text already shown stays as it is.
    hacerTextoError_ = std::move(texto);
}

void VistaAsincrona::mostrarMotivo()
{
    setTextoError([](const QString &error) -> QString { return QStringLiteral("Error: ") + error; });
}

void VistaAsincrona::ponerTextoError(const QString &error)
{
    if (hacerTextoError_ && textoError_)
        textoError_->setText(hacerTextoError_(error));
}

// A drawn value wins over a failure: (true, true, false) gives contenido. Without one, (false,
// true, true), a retry under way, gives cargando, and (false, true, false) gives error.
VistaAsincrona::Estado VistaAsincrona::estadoDe(bool valorActual, bool error, bool leyendo)
{
    if (valorActual)
        return Estado::contenido;
    return error && !leyendo ? Estado::error : Estado::cargando;
}

void VistaAsincrona::ponerEstado(Estado estado)
{
    QWidget *pagina = estado == Estado::contenido ? contenido_ : estado == Estado::error ? error_ : cargando_;
    paginas_->setCurrentWidget(pagina);
    // The page is set even when the state is unchanged, but the frame and the signal's listeners
    // hear only of changes.
    if (estado == estado_)
        return;
    estado_ = estado;
    // A page that opened while this was read holds the keyboard until there is something to take it.
    if (estado != Estado::cargando) {
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *marco = qobject_cast<AppScaffold *>(w)) {
                marco->contenidoListo(pagina);
                // Only the nearest enclosing frame is told.
                break;
            }
        }
    }
    Q_EMIT estadoCambiado(estado);
}
