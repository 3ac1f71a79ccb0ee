/*
 * Finds articles by text and hands the chosen one to a callback. CajaBusqueda does the searching
 * and owns the result model; the list below shows that same model in a box that appears while
 * there are hits. A click on a row, or Enter for the first hit, ends in seleccionar(), which calls
 * the callback, clears the text and moves the focus. Waiting code and callbacks may outlive the
 * field, so they go through QPointers.
 */
#include "screens/comun/articulo_search_field.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/formato.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/iconos.h"
#include "core/widgets/spinner.h"
#include "core/widgets/vista_lista.h"
#include "providers/articulos_providers.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <stdexcept>

// ---- ArticuloSearchField

QString ArticuloSearchField::subtitulo(const ArticuloModel &a)
{
    // An article on promotion from 10000 to 8000 cents with 5 in stock reads "$100.00 → $80.00 ·
    // stock: 5". The stock is tested for presence, so a known zero is shown and an unknown one is
    // left out.
    QString precio = dinero(a.precioVenta);
    if (a.enPromocion)
        precio += QStringLiteral(" → ") + dinero(a.precioVigente);
    if (a.stockActual)
        precio += QStringLiteral(" · stock: ") + QString::number(*a.stockActual);
    return precio;
}

DatosTarjeta ArticuloSearchField::tarjeta(const ArticuloModel &a)
{
    DatosTarjeta t;
    t.titulo = a.descripcion;
    t.subtitulo = subtitulo(a);
    if (a.enPromocion)
        t.colorSubtitulo = QColor::fromRgba(AppColors::success);
    t.iconoFinal = QStringLiteral("add_circle_outline");
    t.colorIconoFinal = QColor::fromRgba(AppColors::purple);
    return t;
}

ArticuloSearchField::ArticuloSearchField(std::function<void(const ArticuloModel &)> onSeleccionado,
                                         bool expandirResultados, QWidget *focusNode,
                                         state::Container *container, QWidget *parent)
    : QWidget(parent), onSeleccionado_(std::move(onSeleccionado)), expandir_(expandirResultados),
      focusNode_(focusNode), container_(container ? container : state::Container::current())
{
    setObjectName(QStringLiteral("articuloSearchField"));
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(4);

    // The search function captures this pointer and not the field, so it can run without touching
    // the field and notices a container that is gone.
    QPointer<state::Container> contenedor = container_;
    busqueda_ = new CajaBusqueda<ArticuloModel>(
            {.nombre = QStringLiteral("articuloSearch"),
             .textoAyuda = QStringLiteral("Buscar artículo por descripción o código..."),
             .margenes = {8, 4, 8, 4},
             .tamanoLetra = 18},
            [](const ArticuloModel &a) { return a.id; }, &ArticuloSearchField::tarjeta,
            [contenedor](QString texto) -> QCoro::Task<QList<ArticuloModel>> {
                if (!contenedor)
                    throw std::logic_error("el buscador de artículos no tiene contenedor de estado");
                const auto repo = contenedor->read(articulosRepositoryProvider);
                co_return (co_await repo->listar(texto)).data;
            },
            this);
    // The filter sees the key presses before the line edit does, which lets eventFilter() take
    // Enter for itself.
    busqueda_->campo()->installEventFilter(this);
    connect(busqueda_, &CajaBusquedaBase::resultadosCambiaron, this, &ArticuloSearchField::mostrarResultados);
    columna->addWidget(busqueda_);

    caja_ = new QFrame(this);
    caja_->setObjectName(QStringLiteral("articuloSearchResultados"));
    AppTheme::darRol(caja_, QStringLiteral("cajaResultados"));
    auto *cajaLayout = new QVBoxLayout(caja_);
    cajaLayout->setContentsMargins(1, 1, 1, 1);
    lista_ = new ListaTarjetas(DelegadoTarjeta::Estilo::fila, caja_);
    lista_->setObjectName(QStringLiteral("articuloSearchLista"));
    // Sharing the search's model means a row number in the list is directly a row of the hits.
    lista_->setModel(busqueda_->modelo());
    lista_->setFrameShape(QFrame::NoFrame);
    lista_->setFocusPolicy(Qt::NoFocus); // the typing stays in the field
    connect(lista_, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        if (i.isValid() && i.row() < busqueda_->modelo()->rowCount())
            seleccionar(busqueda_->modelo()->fila(i.row()));
    });
    cajaLayout->addWidget(lista_);
    caja_->setMaximumHeight(kAltoMaximoResultados);
    caja_->hide();
    // When expanding, the box has the stretch and takes spare height; otherwise the trailing
    // stretch takes it and the box stays right under the field.
    columna->addWidget(caja_, expandir_ ? 1 : 0);
    if (!expandir_)
        columna->addStretch(0);
    setFocusProxy(busqueda_);
}

ArticuloSearchField::~ArticuloSearchField() = default;

// Searches at once for the text and picks the first hit. Nothing is chosen when the search reports
// false, even if rows are still listed, so they are not taken as the answer to this text.
QCoro::Task<> ArticuloSearchField::agregarPrimero(QString texto)
{
    QPointer<ArticuloSearchField> self(this);
    QCoro::Task<bool> busqueda = busqueda_->buscarYa(std::move(texto));
    const bool hallados = co_await std::move(busqueda);
    if (self && hallados && !self->resultados().isEmpty())
        self->seleccionar(self->resultados().first());
}

void ArticuloSearchField::seleccionar(const ArticuloModel &articulo)
{
    const ArticuloModel elegido = articulo; // the list is cleared below
    QPointer<ArticuloSearchField> self(this);
    // The callback runs foreign code that may close the page and destroy this field, hence the
    // check before members are used again.
    if (onSeleccionado_)
        onSeleccionado_(elegido);
    if (!self)
        return;
    // Emptied, the search drops its hits and its pending pause.
    campo()->clear();
    // With a focusNode_ the focus goes there; without one, whichever widget has the focus loses
    // it.
    if (focusNode_) {
        focusNode_->setFocus(Qt::OtherFocusReason);
    } else if (QWidget *foco = QApplication::focusWidget()) {
        foco->clearFocus();
    }
}

void ArticuloSearchField::mostrarResultados()
{
    if (resultados().isEmpty()) {
        caja_->hide();
        return;
    }
    // Measured before it is shown, so the box does not appear at the height of the previous
    // results.
    ajustarCaja();
    caja_->show();
}

// Adds up the row heights: three rows of 50 give 4 + 150 = 154, if that is under the cap. Counting
// stops once the cap is reached, so a long result is not measured whole. The width has a floor of
// 100 for a field not laid out yet.
void ArticuloSearchField::ajustarCaja()
{
    // The box shrinks to its rows as they lie at the field's width, up to the cap.
    const int ancho = qMax(width() - 4, 100);
    int alto = 4; // the box's margins and border
    const ModeloLista<ArticuloModel> *modelo = busqueda_->modelo();
    for (int i = 0; i < modelo->rowCount() && alto < kAltoMaximoResultados; ++i)
        alto += DelegadoTarjeta::alto(modelo->tarjeta(i), DelegadoTarjeta::Estilo::fila, ancho);
    caja_->setFixedHeight(qMin(alto, kAltoMaximoResultados));
    // setFixedHeight() set both limits. Raising the maximum again keeps the rows' height as the
    // minimum and lets the layout stretch the box up to the cap.
    if (expandir_)
        caja_->setMaximumHeight(kAltoMaximoResultados);
}

void ArticuloSearchField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width can change the row heights. isHidden() is used because it is false for a box
    // that was shown inside a window not yet visible, which needs measuring as well.
    if (!caja_->isHidden())
        ajustarCaja();
}

bool ArticuloSearchField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == campo() && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            QPointer<ArticuloSearchField> self(this);
            // The text is read at the key press, so later typing does not change what is searched.
            const QString texto = campo()->text();
            launch(this, [self, texto]() -> QCoro::Task<> {
                if (self)
                    co_await self->agregarPrimero(texto);
            });
            // Consumes Enter, so neither the line edit nor a default button of the window reacts
            // to it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
