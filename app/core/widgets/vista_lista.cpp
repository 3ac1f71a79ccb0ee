#include "core/widgets/vista_lista.h"

#include "core/theme/app_colors.h"
#include "core/widgets/cuadricula.h"
#include "core/widgets/etiqueta_ajustada.h"
#include "core/widgets/pila_paginas.h"
#include "core/widgets/vaciar.h"
#include "core/widgets/iconos.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QToolTip>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOption>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <QTimer>

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

QLabel *etiquetaLista(const QString &texto, int pixeles, bool negrita, QRgb color, const QString &nombre)
{
    auto *l = new EtiquetaAjustada(texto);
    l->setObjectName(nombre);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignHCenter);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                             .arg(QColor::fromRgba(color).name())
                             .arg(pixeles)
                             .arg(negrita ? QStringLiteral("bold") : QStringLiteral("normal")));
    return l;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ListaTarjetas

ListaTarjetas::ListaTarjetas(DelegadoTarjeta::Estilo estilo, QWidget *parent) : QListView(parent)
{
    setObjectName(QStringLiteral("listaTarjetas"));
    setItemDelegate(new DelegadoTarjeta(estilo, this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setResizeMode(QListView::Adjust);
    setBatchSize(kFilasPorTanda);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("ListaTarjetas { background: transparent; border: none; }"));
    setCursor(Qt::PointingHandCursor);
}

ListaTarjetas::~ListaTarjetas()
{
    if (!estima_)
        return;
    // The layouts of a long list's rows go with it, and the memory they and the page's rows took
    // is given back once the page is gone.
    DelegadoTarjeta::soltarDisposiciones();
#if defined(__GLIBC__)
    QTimer::singleShot(0, qApp, []() { malloc_trim(0); });
#endif
}

void ListaTarjetas::setModel(QAbstractItemModel *modelo)
{
    for (const QMetaObject::Connection &c : std::as_const(conexionesModelo_))
        disconnect(c);
    conexionesModelo_.clear();
    QListView::setModel(modelo);
    olvidarAltos();
    if (!modelo)
        return;
    // The kept heights follow the rows: the view lays the rows out again after each of these.
    const auto deLaRaiz = [this](const QModelIndex &padre) { return padre == rootIndex(); };
    conexionesModelo_ << connect(modelo, &QAbstractItemModel::rowsInserted, this,
                                 [this, deLaRaiz](const QModelIndex &padre, int primera, int ultima) {
                                     if (deLaRaiz(padre) && primera <= altos_.size())
                                         altos_.insert(primera, ultima - primera + 1, 0);
                                 });
    conexionesModelo_ << connect(modelo, &QAbstractItemModel::rowsRemoved, this,
                                 [this, deLaRaiz](const QModelIndex &padre, int primera, int ultima) {
                                     if (deLaRaiz(padre) && ultima < altos_.size())
                                         altos_.remove(primera, ultima - primera + 1);
                                 });
    conexionesModelo_ << connect(modelo, &QAbstractItemModel::rowsMoved, this,
                                 [this, deLaRaiz](const QModelIndex &padre, int primera, int ultima,
                                                  const QModelIndex &destino, int fila) {
                                     if (!deLaRaiz(padre) || !deLaRaiz(destino) || primera != ultima
                                         || ultima >= altos_.size() || fila > altos_.size())
                                         return olvidarAltos();
                                     altos_.move(primera, fila > primera ? fila - 1 : fila);
                                 });
    // A changed row keeps, as the height the view has for it, the one it had until it is painted.
    conexionesModelo_ << connect(modelo, &QAbstractItemModel::dataChanged, this,
                                 [this](const QModelIndex &desde, const QModelIndex &hasta) {
                                     if (desde.parent() != rootIndex())
                                         return;
                                     for (int i = desde.row(); i <= hasta.row() && i < altos_.size(); ++i)
                                         altos_[i] = -qAbs(altos_.at(i));
                                 });
    conexionesModelo_ << connect(modelo, &QAbstractItemModel::modelReset, this, [this]() { olvidarAltos(); });
    conexionesModelo_ << connect(modelo, &QAbstractItemModel::layoutChanged, this, [this]() { olvidarAltos(); });
}

void ListaTarjetas::olvidarAltos()
{
    altos_ = QList<int>();
    anchoAltos_ = -1;
    sumaAltos_ = 0;
    medidos_ = 0;
}

void ListaTarjetas::ajustarAltos(int ancho) const
{
    const int filas = model() ? model()->rowCount(rootIndex()) : 0;
    if (ancho == anchoAltos_ && altos_.size() == filas)
        return;
    altos_ = QList<int>(filas, 0);
    anchoAltos_ = ancho;
    sumaAltos_ = 0;
    medidos_ = 0;
}

std::optional<int> ListaTarjetas::altoGuardado(int fila, int ancho) const
{
    if (!estima_)
        return std::nullopt;
    ajustarAltos(ancho);
    if (fila < 0 || fila >= altos_.size())
        return std::nullopt;
    int &alto = altos_[fila];
    if (alto != 0)
        return qAbs(alto);
    if (fila < kFilasMedidas || medidos_ == 0)
        return std::nullopt;
    alto = -int(sumaAltos_ / medidos_);
    return -alto;
}

void ListaTarjetas::notarAlto(int fila, int ancho, int alto, bool pintada) const
{
    if (!estima_)
        return;
    ajustarAltos(ancho);
    if (fila < 0 || fila >= altos_.size() || alto <= 0)
        return;
    const int tenia = altos_.at(fila);
    if (tenia == alto)
        return;
    if (tenia <= 0) {
        sumaAltos_ += alto;
        ++medidos_;
    }
    altos_[fila] = alto;
    // The view placed the row with another height: its rows are laid out again, once however many
    // rows of this paint are corrected.
    if (pintada && tenia != 0 && -tenia != alto)
        const_cast<ListaTarjetas *>(this)->scheduleDelayedItemsLayout();
}

void ListaTarjetas::setAjustada(bool ajustada)
{
    ajustada_ = ajustada;
    setSizePolicy(QSizePolicy::Preferred, ajustada ? QSizePolicy::Maximum : QSizePolicy::Expanding);
    updateGeometry();
}

// The height a fitted list asks for: its rows measured one by one up to kFilasMedidas; past them, a
// longer list is taken to go on with rows as tall as those on average (it scrolls itself where the
// guess falls short). Asking costs the same however many rows the list has: the page's layout asks
// often, and a list of a hundred thousand rows would stall the window at every ask.
QSize ListaTarjetas::sizeHint() const
{
    const QSize base = QListView::sizeHint();
    if (!ajustada_ || !model())
        return base;
    QStyleOptionViewItem opcion;
    initViewItemOption(&opcion);
    const int filas = model()->rowCount(rootIndex());
    const int medidas = std::min(filas, kFilasMedidas);
    qint64 alto = 0;
    for (int i = 0; i < medidas; ++i)
        alto += itemDelegate()->sizeHint(opcion, model()->index(i, modelColumn(), rootIndex())).height();
    if (filas > medidas)
        alto += alto * (filas - medidas) / medidas;
    return QSize(base.width(), int(std::min<qint64>(alto + 2 * frameWidth(), QWIDGETSIZE_MAX)));
}

// A short list measures each row where it is laid out, in a single pass. A long column of rows
// lays out the rows it shows and estimates the others (altoGuardado()); a long list of another
// shape (a grid) is laid out a batch of rows at a time between the window's events (Qt's batched
// layout), so that it never holds the window while each row is measured.
void ListaTarjetas::doItemsLayout()
{
    const bool larga = viewMode() == QListView::ListMode && model()
            && model()->rowCount(rootIndex()) > kFilasEnUnaPasada;
    // A long column of rows estimates what it does not show (altoGuardado()): laid out in one pass,
    // from the kept heights, its rows never stand unplaced under the one shown.
    estima_ = larga && flow() == QListView::TopToBottom && !isWrapping();
    setLayoutMode(larga && !estima_ ? QListView::Batched : QListView::SinglePass);
    QListView::doItemsLayout();
}

QSize ListaTarjetas::minimumSizeHint() const
{
    const QSize base = QListView::minimumSizeHint();
    if (!ajustada_)
        return base;
    return QSize(base.width(), qMin(sizeHint().height(), 120));
}

void ListaTarjetas::updateGeometries()
{
    QListView::updateGeometries();
    if (ajustada_)
        updateGeometry();
}

void ListaTarjetas::dejarLugarAlBoton()
{
    int espacio = 0;
    if (!ajustada_ && botonFlotante_ && botonFlotante_->isVisible() && isVisible()) {
        QWidget *ventana = window();
        const QRect boton(botonFlotante_->mapTo(ventana, QPoint(0, 0)), botonFlotante_->size());
        const QRect lista(mapTo(ventana, QPoint(0, 0)), size());
        // The rows end at the button's top, less a gap; the band under them shows what is behind.
        if (boton.intersects(lista))
            espacio = std::min(lista.bottom() - boton.top() + 1 + 8, lista.height() / 2);
    }
    if (espacio == espacioFinal_)
        return;
    espacioFinal_ = espacio;
    setViewportMargins(0, 0, 0, espacio);
}

bool ListaTarjetas::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == botonFlotante_) {
        switch (evento->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            dejarLugarAlBoton();
            break;
        default:
            break;
        }
    }
    return QListView::eventFilter(objeto, evento);
}

// A card's height follows the width it is laid out at, but a top-to-bottom QListView lays its rows
// out again only when its height changes: after a change of width alone (a window's layout passing
// through another width at the same height, a scroll bar coming or going) the rows would keep the
// places and heights of the old width while each card is painted for the new one, leaving gaps (a
// group's heading painted blank) and rows out of the paint. A width change schedules the view's own
// delayed layout, once however many resizes come before it runs.
void ListaTarjetas::resizeEvent(QResizeEvent *evento)
{
    QListView::resizeEvent(evento);
    if (flow() == QListView::TopToBottom && evento->oldSize().width() != evento->size().width())
        scheduleDelayedItemsLayout();
    dejarLugarAlBoton();
}

// The list shows the ground of what it stands on. When that ground is a plain colour it knows (the
// nearest widget under it that fills its background, with nothing styled or framed between), the
// list paints it under its rows and its viewport is opaque: a scroll or a hover repaints the rows
// alone, not the page behind them. Elsewhere it stays transparent.
void ListaTarjetas::buscarSuelo()
{
    QColor suelo;
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (w->testAttribute(Qt::WA_StyledBackground) || !w->styleSheet().isEmpty())
            break;
        if (const auto *marco = qobject_cast<const QFrame *>(w); marco && marco->frameShape() != QFrame::NoFrame)
            break;
        if (w->autoFillBackground() || w->isWindow()) {
            const QBrush fondo = w->palette().brush(w->backgroundRole());
            if (fondo.style() == Qt::SolidPattern && fondo.isOpaque())
                suelo = fondo.color();
            break;
        }
    }
    if (suelo == suelo_ && viewport()->testAttribute(Qt::WA_OpaquePaintEvent) == suelo.isValid())
        return;
    suelo_ = suelo;
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, suelo_.isValid());
    viewport()->update();
}

void ListaTarjetas::paintEvent(QPaintEvent *evento)
{
    if (suelo_.isValid()) {
        QPainter pintor(viewport());
        pintor.fillRect(evento->rect(), suelo_);
    }
    QListView::paintEvent(evento);
}

void ListaTarjetas::changeEvent(QEvent *evento)
{
    QListView::changeEvent(evento);
    if (evento->type() == QEvent::ParentChange || evento->type() == QEvent::PaletteChange
        || evento->type() == QEvent::StyleChange)
        buscarSuelo();
    if (evento->type() == QEvent::FontChange || evento->type() == QEvent::ApplicationFontChange)
        olvidarAltos();
}

void ListaTarjetas::showEvent(QShowEvent *evento)
{
    buscarSuelo();
    // The page's floating button, a child of one of the widgets this list stands in.
    if (!botonFlotante_) {
        for (QWidget *w = parentWidget(); w && !botonFlotante_; w = w->parentWidget()) {
            for (QObject *hijo : w->children()) {
                auto *boton = qobject_cast<QWidget *>(hijo);
                if (boton && boton->property("botonFlotante").toBool()) {
                    botonFlotante_ = boton;
                    boton->installEventFilter(this);
                    break;
                }
            }
        }
    }
    QListView::showEvent(evento);
    dejarLugarAlBoton();
}

// ---------------------------------------------------------------------------------------------
// TablaDatos

TablaDatos::TablaDatos(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("tablaDatos"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setFrameShape(QFrame::NoFrame);
    setTabKeyNavigation(false);
    setMouseTracking(true);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(40);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
}

// ---------------------------------------------------------------------------------------------
// DelegadoDisco

DelegadoDisco::DelegadoDisco(int lado, QObject *parent) : QStyledItemDelegate(parent), lado_(lado) { }

void DelegadoDisco::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The row's hover and selection as the view draws them, without the cell's own ground.
    QStyleOptionViewItem fondo = option;
    initStyleOption(&fondo, index);
    fondo.text.clear();
    fondo.backgroundBrush = QBrush();
    fondo.icon = QIcon();
    const QWidget *vista = option.widget;
    QStyle *estilo = vista ? vista->style() : QApplication::style();
    estilo->drawControl(QStyle::CE_ItemViewItem, &fondo, painter, vista);

    const QRectF disco(option.rect.center().x() - lado_ / 2.0 + 0.5, option.rect.center().y() - lado_ / 2.0 + 0.5,
                       lado_, lado_);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QVariant colorFondo = index.data(Qt::BackgroundRole);
    if (colorFondo.isValid()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(colorFondo.value<QColor>());
        painter->drawEllipse(disco);
    }
    QFont f = option.font;
    f.setBold(true);
    painter->setFont(f);
    const QVariant colorTexto = index.data(Qt::ForegroundRole);
    painter->setPen(colorTexto.isValid() ? colorTexto.value<QColor>() : option.palette.color(QPalette::Text));
    painter->drawText(disco, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize DelegadoDisco::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    return QSize(qMax(base.width(), lado_ + 8), qMax(base.height(), lado_ + 8));
}

// ---------------------------------------------------------------------------------------------
// VistaLista

VistaLista::VistaLista(QAbstractItemView *vista, QWidget *parent)
    : QWidget(parent), vista_(vista), pila_(new PilaPaginas(this))
{
    setObjectName(QStringLiteral("vistaLista"));
    setSizePolicy(vista_->sizePolicy());
    pila_->setContentsMargins(0, 0, 0, 0);
    pila_->addWidget(vista_);
    vista_->installEventFilter(this);
    vista_->viewport()->installEventFilter(this);
    connect(vista_, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) { Q_EMIT activada(i.row()); });
    if (QAbstractItemModel *modelo = vista_->model()) {
        connect(modelo, &QAbstractItemModel::rowsInserted, this, &VistaLista::revisar);
        connect(modelo, &QAbstractItemModel::rowsRemoved, this, &VistaLista::revisar);
        connect(modelo, &QAbstractItemModel::modelReset, this, &VistaLista::revisar);
    }
    setTextoVacio(QString());
}

void VistaLista::setVacio(QWidget *vacio)
{
    if (vacio_ == vacio)
        return;
    if (vacio_) {
        // Taken out at once, deleted on a later turn: the accessibility layer may still ask for it.
        pila_->removeWidget(vacio_);
        retirarWidget(vacio_);
    }
    vacio_ = vacio;
    textoVacio_ = nullptr;
    pila_->addWidget(vacio_);
    revisar();
}

void VistaLista::setTextoVacio(const QString &texto)
{
    if (!textoVacio_) {
        auto *l = new EtiquetaAjustada;
        l->setObjectName(QStringLiteral("vacioTexto"));
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignCenter);
        l->setProperty("secondary", true);
        setVacio(l);
        textoVacio_ = l;
    }
    textoVacio_->setText(texto);
}

bool VistaLista::vacia() const
{
    return !vista_->model() || vista_->model()->rowCount(vista_->rootIndex()) == 0;
}

std::optional<VistaLista::TarjetaEn> VistaLista::tarjetaEn(const QPoint &punto) const
{
    const QModelIndex indice = vista_->indexAt(punto);
    if (!indice.isValid())
        return std::nullopt;
    const auto *delegado = qobject_cast<const DelegadoTarjeta *>(vista_->itemDelegateForIndex(indice));
    const QVariant datos = indice.data(roles::RolTarjeta);
    if (!delegado || !datos.canConvert<DatosTarjeta>())
        return std::nullopt;
    return TarjetaEn {indice.row(), datos.value<DatosTarjeta>(), delegado->estilo(), vista_->visualRect(indice)};
}

int VistaLista::accionEn(const QPoint &punto) const
{
    const std::optional<TarjetaEn> en = tarjetaEn(punto);
    if (!en || en->tarjeta.accion.isEmpty())
        return -1;
    return DelegadoTarjeta::rectAccion(en->tarjeta, en->estilo, en->rect).contains(punto) ? en->fila : -1;
}

std::pair<int, int> VistaLista::accionExtraEn(const QPoint &punto) const
{
    const std::optional<TarjetaEn> en = tarjetaEn(punto);
    if (!en)
        return {-1, -1};
    const QList<QRect> rects = DelegadoTarjeta::rectsAccionesExtra(en->tarjeta, en->estilo, en->rect);
    for (qsizetype i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(punto))
            return {en->fila, int(i)};
    }
    return {-1, -1};
}

bool VistaLista::enEncabezado(const QPoint &punto) const
{
    const std::optional<TarjetaEn> en = tarjetaEn(punto);
    return en && DelegadoTarjeta::rectEncabezado(en->tarjeta, en->estilo, en->rect).contains(punto);
}

bool VistaLista::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == vista_ && evento->type() == QEvent::KeyPress) {
        const auto *teclaEvento = static_cast<QKeyEvent *>(evento);
        const int tecla = teclaEvento->key();
        const QModelIndex actual = vista_->currentIndex();
        // In a grid, whose items stand as buttons do, Space chooses too.
        const bool elegir = tecla == Qt::Key_Return || tecla == Qt::Key_Enter
                || (tecla == Qt::Key_Space && qobject_cast<const CuadriculaTarjetas *>(vista_));
        if (elegir && actual.isValid()) {
            Q_EMIT activada(actual.row());
            return true;
        }
        const bool menu = tecla == Qt::Key_Menu
                || (tecla == Qt::Key_F10 && teclaEvento->modifiers().testFlag(Qt::ShiftModifier));
        if (menu && actual.isValid() && !actual.data(roles::RolTarjeta).value<DatosTarjeta>().accionesExtra.isEmpty()) {
            menuDeAcciones(actual);
            return true;
        }
        if (menu && actual.isValid() && !actual.data(roles::RolAccion).toString().isEmpty()) {
            Q_EMIT accion(actual.row());
            return true;
        }
    }
    if (objeto == vista_->viewport()) {
        switch (evento->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            const auto *raton = static_cast<QMouseEvent *>(evento);
            if (enEncabezado(raton->position().toPoint()))
                return true; // a group's heading is not its first row
            if (raton->button() == Qt::LeftButton) {
                const auto [filaExtra, extra] = accionExtraEn(raton->position().toPoint());
                if (filaExtra >= 0) {
                    if (evento->type() == QEvent::MouseButtonPress)
                        vista_->setCurrentIndex(vista_->model()->index(filaExtra, 0, vista_->rootIndex()));
                    if (evento->type() == QEvent::MouseButtonRelease && habilitada(filaExtra, extra))
                        Q_EMIT accionExtra(filaExtra, extra);
                    return true;
                }
            }
            const int fila = raton->button() == Qt::LeftButton ? accionEn(raton->position().toPoint()) : -1;
            if (fila < 0)
                break;
            if (evento->type() == QEvent::MouseButtonPress)
                vista_->setCurrentIndex(vista_->model()->index(fila, 0, vista_->rootIndex()));
            if (evento->type() == QEvent::MouseButtonRelease)
                Q_EMIT accion(fila);
            return true;
        }
        case QEvent::ContextMenu: {
            // A right click on a row that has an action runs it, as the Menu key does.
            const auto *menu = static_cast<QContextMenuEvent *>(evento);
            const QModelIndex indice = vista_->indexAt(menu->pos());
            if (menu->reason() != QContextMenuEvent::Mouse || !indice.isValid()
                || indice.data(roles::RolAccion).toString().isEmpty())
                break;
            vista_->setCurrentIndex(indice);
            Q_EMIT accion(indice.row());
            return true;
        }
        case QEvent::MouseMove: {
            // The action lights up under the pointer: repaint the row as the pointer crosses it.
            const QModelIndex indice = vista_->indexAt(static_cast<QMouseEvent *>(evento)->position().toPoint());
            if (indice.isValid())
                vista_->viewport()->update(vista_->visualRect(indice));
            break;
        }
        case QEvent::ToolTip: {
            const auto *ayuda = static_cast<QHelpEvent *>(evento);
            if (const auto [filaExtra, extra] = accionExtraEn(ayuda->pos()); filaExtra >= 0) {
                const QVariant datos = vista_->model()->index(filaExtra, 0, vista_->rootIndex()).data(roles::RolTarjeta);
                QToolTip::showText(ayuda->globalPos(), datos.value<DatosTarjeta>().accionesExtra.value(extra).nombre,
                                   vista_->viewport());
                return true;
            }
            const int fila = accionEn(ayuda->pos());
            if (fila < 0)
                break;
            QToolTip::showText(ayuda->globalPos(),
                               vista_->model()->index(fila, 0, vista_->rootIndex()).data(roles::RolAccion).toString(),
                               vista_->viewport());
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

bool VistaLista::habilitada(int fila, int indice) const
{
    const QVariant datos = vista_->model()->index(fila, 0, vista_->rootIndex()).data(roles::RolTarjeta);
    const QList<AccionTarjeta> acciones = datos.value<DatosTarjeta>().accionesExtra;
    return indice >= 0 && indice < acciones.size() && acciones.at(indice).habilitada;
}

void VistaLista::menuDeAcciones(const QModelIndex &indice)
{
    const DatosTarjeta tarjeta = indice.data(roles::RolTarjeta).value<DatosTarjeta>();
    auto *menu = new QMenu(vista_);
    menu->setObjectName(QStringLiteral("accionesFila"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPersistentModelIndex fila(indice);
    for (int i = 0; i < tarjeta.accionesExtra.size(); ++i) {
        const AccionTarjeta &a = tarjeta.accionesExtra.at(i);
        QAction *opcion = menu->addAction(a.nombre);
        opcion->setEnabled(a.habilitada);
        connect(opcion, &QAction::triggered, this, [this, fila, i]() {
            if (fila.isValid() && habilitada(fila.row(), i))
                Q_EMIT accionExtra(fila.row(), i);
        });
    }
    if (!tarjeta.accion.isEmpty()) {
        QAction *opcion = menu->addAction(tarjeta.nombreAccion);
        connect(opcion, &QAction::triggered, this, [this, fila]() {
            if (fila.isValid())
                Q_EMIT accion(fila.row());
        });
    }
    const QRect rect = vista_->visualRect(indice);
    menu->popup(vista_->viewport()->mapToGlobal(QPoint(rect.right() - menu->sizeHint().width(), rect.bottom())));
}

void VistaLista::revisar()
{
    pila_->setCurrentWidget(vacia() ? vacio_ : static_cast<QWidget *>(vista_));
}

// ---------------------------------------------------------------------------------------------
// BotonTarjeta

BotonTarjeta::BotonTarjeta(DelegadoTarjeta::Estilo estilo, QWidget *parent) : QAbstractButton(parent), estilo_(estilo)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void BotonTarjeta::setTarjeta(const DatosTarjeta &tarjeta)
{
    if (tarjeta == tarjeta_)
        return;
    tarjeta_ = tarjeta;
    setText(tarjeta.titulo);
    setAccessibleName(tarjeta.titulo);
    updateGeometry();
    update();
}

QSize BotonTarjeta::sizeHint() const
{
    const int ancho = width() > 0 ? width() : 320;
    return QSize(ancho, heightForWidth(ancho));
}

int BotonTarjeta::heightForWidth(int ancho) const
{
    return DelegadoTarjeta::alto(tarjeta_, estilo_, ancho);
}

void BotonTarjeta::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyle::State estado = QStyle::State_Enabled;
    if (underMouse())
        estado |= QStyle::State_MouseOver;
    if (isDown())
        estado |= QStyle::State_Sunken;
    if (hasFocus())
        estado |= QStyle::State_HasFocus;
    DelegadoTarjeta::pintar(&p, rect(), tarjeta_, estilo_, estado, devicePixelRatioF());
}

void BotonTarjeta::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

QWidget *bloqueVacio(const QString &icono, const QColor &color, const QString &titulo, const QString &detalle)
{
    auto *caja = new QWidget;
    caja->setObjectName(QStringLiteral("bloqueVacio"));
    auto *columna = new QVBoxLayout(caja);
    columna->setContentsMargins(0, 32, 0, 16);
    columna->setSpacing(8);
    auto *imagen = new QLabel;
    imagen->setPixmap(iconoPixmap(icono, color, 56, caja->devicePixelRatioF()));
    imagen->setFixedSize(56, 56);
    imagen->setStyleSheet(QStringLiteral("background: transparent;"));
    columna->addWidget(imagen, 0, Qt::AlignHCenter);
    columna->addWidget(etiquetaLista(titulo, 18, true, AppColors::darkPurple, QStringLiteral("vacioTitulo")));
    columna->addWidget(etiquetaLista(detalle, 14, false, AppColors::muted, QStringLiteral("vacioDetalle")));
    columna->addStretch(1);
    return caja;
}
