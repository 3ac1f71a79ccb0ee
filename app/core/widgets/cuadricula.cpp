/*
 * Lays a list's rows out as a grid and turns a long press on a row into that row's action. One
 * measuring pass works out columns, cell, grid step and margin from the width, the delegate's size
 * hints and the options. The layout stores its result, and item rectangles and keyboard moves read
 * what was stored, so they match the last layout; size hints measure afresh. Press-and-hold is an
 * event filter on the list's viewport: a press starts a timed wait, moving away or releasing drops
 * it, and when it runs out the action is emitted and the coming release is kept from choosing the
 * row.
 */
#include "core/widgets/cuadricula.h"

#include "core/clock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

#include <memory>

// ---------------------------------------------------------------------------------------------
// CuadriculaTarjetas

CuadriculaTarjetas::CuadriculaTarjetas(DelegadoTarjeta::Estilo estilo, Opciones opciones, QWidget *parent)
    : ListaTarjetas(estilo, parent), opciones_(opciones)
{
    setObjectName(QStringLiteral("cuadriculaTarjetas"));
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    // The gaps between cells come from the grid size that doItemsLayout() sets, not from the
    // view's spacing.
    setSpacing(0);
}

// Changes nothing in the view, so sizeHint() can call it outside a layout. With anchoMinimo 180, a
// gap of 12 and 600 pixels to fill, util is 599: 599 / 192 gives 3 columns, each 599 / 3 - 12 =
// 187 wide, and three grid steps of 199 take 597.
CuadriculaTarjetas::Medida CuadriculaTarjetas::medir() const
{
    Medida m;
    const int separacion = qMax(0, opciones_.separacion);
    // The width QListView lays a line out in: the viewport's, less a scroll bar's room when one may
    // show. A line holds n items when n cells, each with the gap after it, are narrower than that.
    int ancho = maximumViewportSize().width();
    if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded)
        ancho -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    const int util = qMax(1, ancho - 1);

    QAbstractItemModel *modelo = model();
    const int filas = modelo ? modelo->rowCount(rootIndex()) : 0;
    QStyleOptionViewItem opcion;
    initViewItemOption(&opcion);
    opcion.widget = nullptr; // the delegate measures at the rect's width, not at the view's
    const auto tamano = [&](int fila) {
        const QModelIndex indice = modelo->index(fila, modelColumn(), rootIndex());
        const QAbstractItemDelegate *delegado = itemDelegateForIndex(indice);
        return delegado ? delegado->sizeHint(opcion, indice) : QSize();
    };

    if (opciones_.anchoMinimo > 0) {
        m.columnas = qMax(1, util / (opciones_.anchoMinimo + separacion));
        if (opciones_.maxColumnas > 0)
            m.columnas = qMin(m.columnas, opciones_.maxColumnas);
        m.celda.setWidth(qMax(1, util / m.columnas - separacion));
    } else {
        opcion.rect = QRect(0, 0, ancho, 0);
        // Without a minimum width the first row's hint sets the width of all the cells; with no
        // rows it falls to 1, which keeps the division below valid.
        m.celda.setWidth(qMax(1, filas > 0 ? tamano(0).width() : 1));
        m.columnas = qMax(1, util / (m.celda.width() + separacion));
        if (opciones_.maxColumnas > 0)
            m.columnas = qMin(m.columnas, opciones_.maxColumnas);
    }
    opcion.rect = QRect(0, 0, m.celda.width(), 0);
    int alto = 1;
    // Each row is asked for its height at the final cell width, since a hint may depend on it; the
    // cost grows with the row count.
    for (int i = 0; i < filas; ++i)
        alto = qMax(alto, tamano(i).height());
    m.celda.setHeight(alto);
    // A card of the list keeps its own gap under it.
    const auto *tarjetas = qobject_cast<const DelegadoTarjeta *>(itemDelegate());
    const bool conHueco = tarjetas && tarjetas->estilo() == DelegadoTarjeta::Estilo::tarjeta;
    m.rejilla = QSize(m.celda.width() + separacion, alto + (conHueco ? 0 : separacion));
    const int usado = m.columnas * m.celda.width() + (m.columnas - 1) * separacion;
    // Half of what the columns leave over, but no more than one gap: 4 columns of 104 with gaps of
    // 8 use 440 of 500, and half the rest, 30, is cut to 8.
    m.margen = qBound(0, (viewport()->width() - usado) / 2, separacion);
    return m;
}

// The scroll bar policy goes first because medir() reserves the bar's room according to it. The
// fields are stored before the base class lays the items out, so that visualRect() gives the new
// cell from then on.
void CuadriculaTarjetas::doItemsLayout()
{
    const Qt::ScrollBarPolicy barra = ajustada() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    if (verticalScrollBarPolicy() != barra)
        setVerticalScrollBarPolicy(barra);
    const Medida m = medir();
    columnas_ = m.columnas;
    celda_ = m.celda;
    margen_ = m.margen;
    // Setting the grid size makes QListView schedule another layout, so an unconditional call
    // would have each layout ask for the next.
    if (gridSize() != m.rejilla)
        setGridSize(m.rejilla);
    ListaTarjetas::doItemsLayout();
}

// The base class places the item on the grid; the margin moves it right and the shared cell size
// replaces its own. An invalid rectangle goes back untouched, or the cell size would make it look
// valid.
QRect CuadriculaTarjetas::visualRect(const QModelIndex &index) const
{
    const QRect r = ListaTarjetas::visualRect(index);
    if (!r.isValid())
        return r;
    return QRect(r.topLeft() + QPoint(margen_, 0), celda_);
}

// Rounds up: 7 rows in 3 columns give (7 + 2) / 3 = 3 lines, and no rows give 0.
int CuadriculaTarjetas::lineas(int columnas) const
{
    const int filas = model() ? model()->rowCount(rootIndex()) : 0;
    return (filas + columnas - 1) / qMax(1, columnas);
}

QSize CuadriculaTarjetas::sizeHint() const
{
    if (!ajustada() || !model())
        return ListaTarjetas::sizeHint();
    // A new measure, because columnas_ may still belong to an older width.
    const Medida m = medir();
    return QSize(QListView::sizeHint().width(), lineas(m.columnas) * m.rejilla.height() + 2 * frameWidth());
}

// When adjusted, the minimum height equals the hint, so a layout that respects minimums does not
// cut lines off a view that shows no scroll bar.
QSize CuadriculaTarjetas::minimumSizeHint() const
{
    if (!ajustada())
        return ListaTarjetas::minimumSizeHint();
    return QSize(QListView::minimumSizeHint().width(), sizeHint().height());
}

QModelIndex CuadriculaTarjetas::moveCursor(CursorAction accion, Qt::KeyboardModifiers modificadores)
{
    QAbstractItemModel *modelo = model();
    if (!modelo)
        return ListaTarjetas::moveCursor(accion, modificadores);
    const int total = modelo->rowCount(rootIndex());
    if (total == 0)
        return {};
    const QModelIndex actual = currentIndex();
    // With no current item, whatever the key, the cursor lands on the first row.
    if (!actual.isValid())
        return modelo->index(0, modelColumn(), rootIndex());
    const int n = qMax(1, columnas_);
    // A page is the whole lines that fit, times the columns: 300 pixels over a step of 90 with 3
    // columns give 9 items.
    const int porPagina = n * qMax(1, viewport()->height() / qMax(1, gridSize().height()));
    const int ultimaLinea = (total - 1) / n;
    int fila = actual.row();
    switch (accion) {
    case MoveLeft:
    case MovePrevious:
        fila = qMax(0, fila - 1);
        break;
    case MoveRight:
    case MoveNext:
        fila = qMin(total - 1, fila + 1);
        break;
    case MoveUp:
        if (fila >= n)
            fila -= n;
        break;
    // With 8 items in 3 columns, Down from row 5 aims at 8 and is held at 7; on the last line the
    // row stays.
    case MoveDown:
        if (fila / n < ultimaLinea)
            fila = qMin(total - 1, fila + n);
        break;
    case MovePageUp:
        // Less than a page from the top, the cursor goes to the first line in its own column: with
        // 3 columns, row 4 becomes 1.
        fila = fila >= porPagina ? fila - porPagina : fila % n;
        break;
    // When a full page would pass the end, the cursor goes to its column on the last line, or to
    // the last item if that line is shorter: with 11 items, 3 columns and a page of 9, row 8 aims
    // at 11 and gets 10.
    case MovePageDown:
        if (fila + porPagina < total)
            fila += porPagina;
        else if (fila / n < ultimaLinea)
            fila = qMin(total - 1, ultimaLinea * n + fila % n);
        break;
    case MoveHome:
        fila = 0;
        break;
    case MoveEnd:
        fila = total - 1;
        break;
    }
    return modelo->index(fila, modelColumn(), rootIndex());
}

// ---------------------------------------------------------------------------------------------
// Press and hold

namespace {

// Watches the presses on the list's viewport; a held one runs the row's action. It sits in front
// of VistaLista's own watch (installed after it), so that a held press's release never reaches the
// view as a click.
class MantenerFila : public QObject
{
public:
    explicit MantenerFila(VistaLista *lista)
        : QObject(lista), lista_(lista), vista_(lista->vista()), viewport_(vista_->viewport())
    {
        setObjectName(QStringLiteral("mantenerFila"));
        viewport_->installEventFilter(this);
    }

protected:
    // The viewport's events go on while the list is being destroyed (its children leave, hide):
    // the filter tells them by the viewport it keeps, never through the list.
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        // Lets through the release that this filter sends itself, which comes back here before it
        // reaches the view.
        if (reenviando_ || !viewport_ || objeto != viewport_)
            return false;
        switch (evento->type()) {
        case QEvent::MouseButtonPress:
        // The second press of a double click arrives as MouseButtonDblClick, so it starts a wait
        // too. A new press first clears what the previous one left.
        case QEvent::MouseButtonDblClick: {
            const auto *raton = static_cast<QMouseEvent *>(evento);
            espera_.reset();
            mantenida_ = false;
            if (raton->button() == Qt::LeftButton)
                empezar(raton->position().toPoint());
            return false;
        }
        case QEvent::MouseMove:
            // With a drag distance of 10, a move of 6 across and 5 down adds up to 11 and drops
            // the wait.
            if (espera_ && (static_cast<QMouseEvent *>(evento)->position().toPoint() - donde_).manhattanLength()
                                   > QApplication::startDragDistance())
                espera_.reset();
            return false;
        case QEvent::MouseButtonRelease: {
            espera_.reset();
            if (!mantenida_ || static_cast<QMouseEvent *>(evento)->button() != Qt::LeftButton)
                return false;
            mantenida_ = false;
            // The view still waits for the press to end: it ends away from every row, so that it
            // is no click.
            const auto *raton = static_cast<QMouseEvent *>(evento);
            QMouseEvent fuera(QEvent::MouseButtonRelease, QPointF(-10, -10), raton->globalPosition(), Qt::LeftButton,
                              raton->buttons(), raton->modifiers());
            reenviando_ = true;
            QApplication::sendEvent(objeto, &fuera);
            reenviando_ = false;
            return true;
        }
        default:
            return false;
        }
    }

private:
    void empezar(const QPoint &punto)
    {
        QAbstractItemView *vista = vista_;
        const QModelIndex indice = vista->indexAt(punto);
        // A row without an action starts no wait, so its release stays an ordinary click.
        if (!indice.isValid() || indice.data(roles::RolAccion).toString().isEmpty())
            return;
        // A press on the painted action button is that button's click.
        const auto *delegado = qobject_cast<const DelegadoTarjeta *>(vista->itemDelegateForIndex(indice));
        const QVariant datos = indice.data(roles::RolTarjeta);
        if (delegado && datos.canConvert<DatosTarjeta>()
            && DelegadoTarjeta::rectAccion(datos.value<DatosTarjeta>(), delegado->estilo(), vista->visualRect(indice))
                       .contains(punto))
            return;
        donde_ = punto;
        // Rows may come or go during the wait: the persistent index follows its row and turns
        // invalid if the row is removed.
        const QPersistentModelIndex fila(indice);
        QPointer<MantenerFila> self(this);
        espera_ = appClock().schedule(kMantenerFila, [self, fila]() {
            if (!self || !fila.isValid())
                return;
            // Marked before the signal, so that a release arriving while its receivers run already
            // counts as a held press's. The filter is not touched after the signal, since a
            // receiver may destroy the list.
            self->mantenida_ = true;
            self->vista_->setCurrentIndex(fila);
            Q_EMIT self->lista_->accion(fila.row());
        });
    }

    VistaLista *lista_;
    QAbstractItemView *vista_;
    QPointer<QWidget> viewport_;
    std::unique_ptr<TimerHandle> espera_;
    QPoint donde_;
    bool mantenida_ = false;
    bool reenviando_ = false;
};

} // namespace

// The filter is a child of the list and goes with it. Finding it by name keeps a second call from
// adding another, which would emit the action twice; a null list does nothing.
void mantenerParaAccion(VistaLista *lista)
{
    if (lista && !lista->findChild<QObject *>(QStringLiteral("mantenerFila"), Qt::FindDirectChildrenOnly))
        new MantenerFila(lista);
}
