/*
 * Drives a list that loads in pages: user actions start cargar() through lanzar(), and empezar()
 * and terminar() mark the beginning and end of a read. Those two update the shared flags, redraw
 * and emit estadoCambiado. The flags decide what the footer row says and what stands in place of
 * the rows when there are none.
 */
#include "core/widgets/lista_paginada.h"

#include "core/async.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/spinner.h"
#include "core/widgets/vista_lista.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

ListaPaginadaBase::ListaPaginadaBase(ModeloListaBase *modelo, QWidget *parent)
    : QWidget(parent), modelo_(modelo)
{
    // Reparenting makes this widget the model's owner, so the model is destroyed with it.
    modelo_->setParent(this);
    tarjetas_ = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    tarjetas_->setModel(modelo_);

    // Without rows: the spinner while a read runs, else the text (and "Reintentar" after a failure).
    auto *vacio = new QWidget;
    vacio_ = new QStackedLayout(vacio);
    // Order matters: ponerVacio() selects the spinner as index 0 and the notice as index 1.
    vacio_->addWidget(cargandoCentrado(24));
    auto *aviso = new QWidget;
    auto *colAviso = new QVBoxLayout(aviso);
    // One part of the free height above and two below put the notice a little over the middle.
    colAviso->addStretch(1);
    textoVacio_ = AppTheme::label(QString(), TextRole::Body, Qt::AlignHCenter);
    textoVacio_->setWordWrap(true);
    colAviso->addWidget(textoVacio_);
    reintentar_ = new QPushButton(QStringLiteral("Reintentar"));
    reintentar_->setProperty("class", QStringLiteral("outlined"));
    colAviso->addSpacing(12);
    colAviso->addWidget(reintentar_, 0, Qt::AlignHCenter);
    colAviso->addStretch(2);
    vacio_->addWidget(aviso);
    connect(reintentar_, &QPushButton::clicked, this, [this]() { lanzar(true); });

    lista_ = new VistaLista(tarjetas_);
    lista_->setVacio(vacio);
    connect(lista_, &VistaLista::activada, this, [this](int fila) {
        if (fila < 0 || fila >= modelo_->rowCount())
            return;
        // The footer asks for more without starting over, also as a retry, and is ignored during a
        // read so that repeated clicks don't start a second one.
        if (!esPie(fila))
            activarFila(fila);
        else if (!cargando_)
            lanzar(false);
    });

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(lista_);
    ponerVacio();
}

ListaPaginadaBase::~ListaPaginadaBase() = default;

void ListaPaginadaBase::setTextos(const QString &vacio, const QString &error)
{
    textoSinFilas_ = vacio;
    textoError_ = error;
    dibujar();
}

void ListaPaginadaBase::refrescarDesde(AppScaffold *marco)
{
    // The callback can outlive this list, hence the guarded pointer.
    marco->setRefresco([self = QPointer<ListaPaginadaBase>(this)]() -> QCoro::Task<> {
        if (self)
            co_await self->cargar(true);
    });
}

int ListaPaginadaBase::empezar()
{
    cargando_ = true;
    fallo_ = false;
    dibujar();
    Q_EMIT estadoCambiado();
    // Each read gets a new number, which can be compared with pedido_ to tell whether a later one
    // has begun.
    return ++pedido_;
}

void ListaPaginadaBase::terminar(std::optional<int> pagina, bool hayMas)
{
    cargando_ = false;
    fallo_ = !pagina.has_value();
    // No page means failure, and the last good number stays: failing after page 3 leaves 3.
    // hayMas_ is overwritten either way, so a failing caller must pass the value it wants kept.
    if (pagina)
        pagina_ = *pagina;
    hayMas_ = hayMas;
    dibujar();
    Q_EMIT estadoCambiado();
}

void ListaPaginadaBase::lanzar(bool reiniciar)
{
    launch(this, [self = QPointer<ListaPaginadaBase>(this), reiniciar]() -> QCoro::Task<> {
        if (self)
            co_await self->cargar(reiniciar);
    });
}

DatosTarjeta ListaPaginadaBase::pie() const
{
    // cargando_ is tested first, so a running read hides an earlier outcome.
    return DatosTarjeta {.titulo = cargando_ ? QStringLiteral("Cargando...")
                                 : fallo_    ? QStringLiteral("Reintentar")
                                             : QStringLiteral("Cargar más"),
                         .icono = cargando_ ? QStringLiteral("schedule") : QStringLiteral("refresh")};
}

void ListaPaginadaBase::dibujar()
{
    ponerFilas();
    ponerVacio();
}

void ListaPaginadaBase::ponerVacio()
{
    vacio_->setCurrentIndex(cargando_ ? 0 : 1);
    textoVacio_->setText(fallo_ ? textoError_ : textoSinFilas_);
    reintentar_->setVisible(fallo_);
}
