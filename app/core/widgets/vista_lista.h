#pragma once
// The views of a list model (modelo_lista.h), and the empty state shown in place of a list.
//
//  - ListaTarjetas: a QListView painting each row with DelegadoTarjeta; no widget per row, so a
//    list of thousands costs only the rows on screen. With setAjustada(true) it asks for the height
//    of its rows, so that what follows it in a page sits under its last row (it scrolls itself
//    once the page has no more room). Under a page's floating button ("Nuevo presupuesto") its rows
//    end above the button, so no row (nor its trailing action) has to stay under it.
//    A long list lays out only the rows it shows: see altoGuardado().
//  - TablaDatos: a QTableView set up as the application's tables are: whole rows selected, no
//    grid, no row numbers, the last column stretched.
//  - VistaLista: either view with an empty state in its place while the model has no rows, one
//    signal for choosing a row with a click or Enter, and one for a row's trailing action (a click
//    on it, a right click, the Menu key / Shift+F10; a grid, and holding a row: cuadricula.h).
//  - DelegadoDisco: a table's cell as a figure in a disc.
//  - BotonTarjeta: one row that is a widget of its own (a fixed choice above a list), painted as the
//    list's rows are.
//
// Keyboard: the arrows, Home/End and Page Up/Down move the current row; Enter chooses it. On a row
// with further actions the Menu key (or Shift+F10) opens a menu of them, by their names (and the
// trailing action last); on a row with only a trailing action it runs that action.

#include "core/widgets/tarjeta.h"

#include <QAbstractButton>
#include <QListView>
#include <QPointer>
#include <QTableView>

#include <optional>

class QLabel;
class QStackedLayout;

class ListaTarjetas : public QListView
{
    Q_OBJECT
public:
    explicit ListaTarjetas(DelegadoTarjeta::Estilo estilo, QWidget *parent = nullptr);
    // A long list's page closing lets the kept layouts go with it (tarjeta.h).
    ~ListaTarjetas() override;

    void setAjustada(bool ajustada);
    bool ajustada() const { return ajustada_; }
    // How many rows a fitted list measures for the height it asks for (see sizeHint()).
    static constexpr int kFilasMedidas = 200;
    // A list longer than this is laid out a batch of kFilasPorTanda rows at a time (doItemsLayout()).
    static constexpr int kFilasEnUnaPasada = 2000;
    static constexpr int kFilasPorTanda = 500;

    void doItemsLayout() override;
    void setModel(QAbstractItemModel *modelo) override;

    // A long list (over kFilasEnUnaPasada rows, one under another) keeps the height of each row
    // laid out, for its width, and gives every other row an estimate (the average of those laid
    // out) without drawing its card; its first kFilasMedidas rows are measured. A row painted is
    // laid out for real; when its height is not the one the list had for it, the list lays its
    // rows out again, from the heights it keeps. So a list of a hundred thousand rows opens and
    // scrolls laying out the rows it shows; rows of one height cost a look-up each.
    // The delegate asks (none: measure the row) and tells (pintada: seen on the screen).
    std::optional<int> altoGuardado(int fila, int ancho) const;
    void notarAlto(int fila, int ancho, int alto, bool pintada) const;
    // Whether the list estimates the rows it has not laid out (it is long).
    bool estima() const { return estima_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The band at the list's foot left to the page's floating button, where no row goes.
    int espacioFinal() const { return espacioFinal_; }

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *evento) override;
    void paintEvent(QPaintEvent *evento) override;
    void changeEvent(QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    // The ground under the rows, when the list can paint it itself (see buscarSuelo()).
    void buscarSuelo();
    // The room below the last row for the page's floating button (a widget with the property
    // "botonFlotante", set by AppScaffold) where it covers the list.
    void dejarLugarAlBoton();

    // The kept heights made to match the rows and the width.
    void ajustarAltos(int ancho) const;
    void olvidarAltos();

    bool ajustada_ = false;
    bool estima_ = false;
    // Per row: > 0 laid out at anchoAltos_; < 0 the estimate the view was given; 0 none yet.
    mutable QList<int> altos_;
    mutable int anchoAltos_ = -1;
    mutable qint64 sumaAltos_ = 0;
    mutable int medidos_ = 0;
    QList<QMetaObject::Connection> conexionesModelo_;
    QColor suelo_;
    QPointer<QWidget> botonFlotante_;
    int espacioFinal_ = 0;
};

class TablaDatos : public QTableView
{
    Q_OBJECT
public:
    explicit TablaDatos(QWidget *parent = nullptr);
};

// A cell of a table painted as a figure in a disc (a count, a mark): the cell's text in bold and
// in its Qt::ForegroundRole colour, centred on a disc of its Qt::BackgroundRole colour, `lado`
// pixels across. Set it on a column: tabla->setItemDelegateForColumn(1, new DelegadoDisco(30, tabla)).
class DelegadoDisco : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit DelegadoDisco(int lado, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int lado_;
};

class VistaLista : public QWidget
{
    Q_OBJECT
public:
    // `vista` (with its model set) is shown while the model has rows.
    explicit VistaLista(QAbstractItemView *vista, QWidget *parent = nullptr);

    QAbstractItemView *vista() const { return vista_; }
    // What shows while the model has no rows (the widget is taken); by default a centred grey text.
    void setVacio(QWidget *vacio);
    // The default empty state's text.
    void setTextoVacio(const QString &texto);
    bool vacia() const;

Q_SIGNALS:
    // The row was clicked, or Enter was pressed on it.
    void activada(int fila);
    // The row's trailing action (DatosTarjeta::accion) was clicked, or the row right-clicked, held
    // (cuadricula.h) or given the Menu key or Shift+F10. A click on the action does not choose it.
    void accion(int fila);
    // The row's i-th further action (DatosTarjeta::accionesExtra) was clicked, or chosen in the
    // row's menu of actions. A disabled action sends nothing.
    void accionExtra(int fila, int indice);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void revisar();
    // The row under `punto` of the viewport, with its card, its look and its place; none off the
    // rows or on a view that does not paint cards.
    struct TarjetaEn
    {
        int fila;
        DatosTarjeta tarjeta;
        DelegadoTarjeta::Estilo estilo;
        QRect rect;
    };
    std::optional<TarjetaEn> tarjetaEn(const QPoint &punto) const;
    // The row whose trailing action lies under `punto` of the viewport; -1 when none does.
    int accionEn(const QPoint &punto) const;
    // The row and index of the further action under `punto`; {-1, -1} when none.
    std::pair<int, int> accionExtraEn(const QPoint &punto) const;
    // Whether `punto` lies on a group heading painted above a row.
    bool enEncabezado(const QPoint &punto) const;
    bool habilitada(int fila, int indice) const;
    // The row's further actions (and its trailing one) as a menu under it.
    void menuDeAcciones(const QModelIndex &indice);

    QAbstractItemView *vista_;
    QStackedLayout *pila_;
    QWidget *vacio_ = nullptr;
    QLabel *textoVacio_ = nullptr;
};

class BotonTarjeta : public QAbstractButton
{
    Q_OBJECT
public:
    explicit BotonTarjeta(DelegadoTarjeta::Estilo estilo, QWidget *parent = nullptr);

    void setTarjeta(const DatosTarjeta &tarjeta);
    const DatosTarjeta &tarjeta() const { return tarjeta_; }
    QString titulo() const { return tarjeta_.titulo; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    DelegadoTarjeta::Estilo estilo_;
    DatosTarjeta tarjeta_;
};

// The empty state the Parts describe: an icon in a colour, a heading and a line under it, centred.
// Its labels are named "vacioTitulo" and "vacioDetalle".
QWidget *bloqueVacio(const QString &icono, const QColor &color, const QString &titulo, const QString &detalle);
