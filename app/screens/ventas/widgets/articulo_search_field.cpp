/*
 * Turns typing into a list of articles and hands the chosen one to onSeleccionado_. A text change
 * goes to pausa_, whose search callback runs _buscar; the hits land in resultados_, and
 * mostrarResultados copies them into modelo_ and sizes the box. Enter takes a shorter path:
 * eventFilter starts _agregarPrimero, which awaits the same _buscar and selects the first hit. A
 * click and Enter both end in _seleccionar, which empties the field and the hits. After a change
 * to resultados_, call mostrarResultados, or the rows and the box no longer match it.
 */
#include "screens/ventas/widgets/articulo_search_field.h"

#include "core/theme/app_theme.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/formato.h"
#include "core/theme/app_colors.h"
#include "core/widgets/iconos.h"
#include "core/widgets/spinner.h"
#include "core/widgets/vista_lista.h"
#include "providers/articulos_providers.h"
#include "core/widgets/dialogos.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {
constexpr auto kPausaArticulo = 350ms;
}

// ---- ArticuloSearchField

QString ArticuloSearchField::subtitulo(const ArticuloModel &a)
{
    QString precio = dinero(a.precioVenta);
    if (a.enPromocion)
        precio += QStringLiteral(" → ") + dinero(a.precioVigente);
    // A stock of zero still shows, as " · stock: 0": the test asks whether there is a value, not
    // whether it is positive.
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
      focusNode_(focusNode), container_(container ? container : state::Container::current()),
      pausa_(kPausaArticulo)
{
    setObjectName(QStringLiteral("articuloSearchField"));
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(4);

    auto *marco = new QFrame(this);
    marco->setObjectName(QStringLiteral("articuloSearchMarco"));
    AppTheme::darRol(marco, QStringLiteral("cajaCampo"));
    auto *fila = new QHBoxLayout(marco);
    fila->setContentsMargins(8, 4, 8, 4);
    campo_ = new QLineEdit(marco);
    campo_->setObjectName(QStringLiteral("articuloSearchCampo"));
    campo_->setFrame(false);
    campo_->setPlaceholderText(QStringLiteral("Buscar artículo por descripción o código..."));
    ponerLupa(campo_, 22);
    QFont f = campo_->font();
    f.setPixelSize(18);
    campo_->setFont(f);
    campo_->installEventFilter(this);
    connect(campo_, &QLineEdit::textChanged, this, &ArticuloSearchField::_onChanged);
    fila->addWidget(campo_, 1);
    spinner_ = new Spinner(QColor::fromRgba(AppColors::purple), 16, 2, marco);
    spinner_->hide();
    fila->addWidget(spinner_);
    columna->addWidget(marco);

    caja_ = new QFrame(this);
    caja_->setObjectName(QStringLiteral("articuloSearchResultados"));
    AppTheme::darRol(caja_, QStringLiteral("cajaResultados"));
    auto *cajaLayout = new QVBoxLayout(caja_);
    cajaLayout->setContentsMargins(1, 1, 1, 1);
    modelo_ = new ModeloLista<ArticuloModel>([](const ArticuloModel &a) { return a.id; }, &ArticuloSearchField::tarjeta,
                                             this);
    lista_ = new ListaTarjetas(DelegadoTarjeta::Estilo::fila, caja_);
    lista_->setObjectName(QStringLiteral("articuloSearchLista"));
    lista_->setModel(modelo_);
    lista_->setFrameShape(QFrame::NoFrame);
    lista_->setFocusPolicy(Qt::NoFocus); // the typing stays in the field
    connect(lista_, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        if (i.isValid() && i.row() < modelo_->rowCount())
            _seleccionar(modelo_->fila(i.row()));
    });
    cajaLayout->addWidget(lista_);
    caja_->setMaximumHeight(kAltoMaximoResultados);
    caja_->hide();
    columna->addWidget(caja_, expandir_ ? 1 : 0);
    if (!expandir_)
        columna->addStretch(0);
    setFocusProxy(campo_);
}

ArticuloSearchField::~ArticuloSearchField() = default;

void ArticuloSearchField::_onChanged(const QString &texto)
{
    QPointer<ArticuloSearchField> self(this);
    pausa_.cambio(
            this, texto,
            [this]() {
                resultados_.clear();
                mostrarResultados();
            },
            [self](QString t) -> QCoro::Task<> {
                if (self)
                    co_await self->_buscar(std::move(t));
            });
}

// After the wait the members are reached through `self`, because the widget can be destroyed while
// the repository answers. `texto` comes by value so that it lives in the coroutine through the
// wait.
QCoro::Task<> ArticuloSearchField::_buscar(QString texto)
{
    QPointer<ArticuloSearchField> self(this);
    cargando_ = true;
    spinner_->show();
    // The failure is held until the spinner has stopped and then thrown on to the caller. The
    // missing container throws inside the try so that it takes the same way out.
    std::exception_ptr fallo;
    try {
        if (!container_)
            throw std::logic_error("el buscador de artículos no tiene contenedor de estado");
        const auto repo = container_->read(articulosRepositoryProvider);
        const PaginatedResponse<ArticuloModel> pagina = co_await repo->listar(texto);
        if (!self)
            co_return;
        self->resultados_ = pagina.data;
        self->mostrarResultados();
    } catch (...) {
        fallo = std::current_exception();
    }
    if (self) {
        self->cargando_ = false;
        self->spinner_->hide();
    }
    if (fallo)
        std::rethrow_exception(fallo);
}

// When the search fails _buscar throws, so the selection below is not reached and Enter cannot add
// a hit left from an earlier search.
QCoro::Task<> ArticuloSearchField::_agregarPrimero(QString texto)
{
    if (texto.trimmed().isEmpty())
        co_return;
    pausa_.cancelar();
    QPointer<ArticuloSearchField> self(this);
    co_await _buscar(texto);
    if (self && !self->resultados_.isEmpty())
        self->_seleccionar(self->resultados_.first());
}

void ArticuloSearchField::_seleccionar(const ArticuloModel &articulo)
{
    const ArticuloModel elegido = articulo; // the list is cleared below
    QPointer<ArticuloSearchField> self(this);
    if (onSeleccionado_)
        onSeleccionado_(elegido);
    // The callback can destroy this field, for example by closing the dialog around it, so no
    // member is touched before this check.
    if (!self)
        return;
    // With signals on, clear() would emit textChanged and run _onChanged; the hits are emptied
    // directly below instead.
    campo_->blockSignals(true);
    campo_->clear();
    campo_->blockSignals(false);
    // After a click a search may still be waiting for the old text; left alone, it would reopen
    // the box under an empty field.
    pausa_.cancelar();
    resultados_.clear();
    mostrarResultados();
    if (focusNode_) {
        focusNode_->setFocus(Qt::OtherFocusReason);
    } else if (QWidget *foco = QApplication::focusWidget()) {
        foco->clearFocus();
    }
}

void ArticuloSearchField::mostrarResultados()
{
    modelo_->setFilas(resultados_);
    if (resultados_.isEmpty()) {
        caja_->hide();
        return;
    }
    ajustarCaja();
    caja_->show();
}

// Measures the rows already in modelo_ at the present width, so it runs after setFilas and again
// when the width changes.
void ArticuloSearchField::ajustarCaja()
{
    // The box shrinks to its rows as they lie at the field's width, up to the cap.
    const int ancho = qMax(width() - 4, 100);
    int alto = 4; // the box's margins and border
    // With rows 60 high, three give 4 + 180 = 184. A fourth makes 244, which ends the loop without
    // measuring the rest, and the height is cut to 240.
    for (int i = 0; i < modelo_->rowCount() && alto < kAltoMaximoResultados; ++i)
        alto += DelegadoTarjeta::alto(modelo_->tarjeta(i), DelegadoTarjeta::Estilo::fila, ancho);
    caja_->setFixedHeight(qMin(alto, kAltoMaximoResultados));
    // setFixedHeight sets both bounds. Raising the maximum again leaves the measured height as the
    // minimum, so the layout may stretch the box up to the cap.
    if (expandir_)
        caja_->setMaximumHeight(kAltoMaximoResultados);
}

void ArticuloSearchField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!caja_->isHidden())
        ajustarCaja();
}

bool ArticuloSearchField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == campo_ && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            QPointer<ArticuloSearchField> self(this);
            const QString texto = campo_->text();
            launch(this, [self, texto]() -> QCoro::Task<> {
                if (self)
                    co_await self->_agregarPrimero(texto);
            });
            // The key stops here, so neither the line edit nor a dialog around it also acts on
            // Enter.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
