#pragma once
// A list model over the rows a screen reads (a QList of models), for a QListView with
// DelegadoTarjeta (vista_lista.h) or a QTableView.
//
// setFilas() replaces the rows by their key: rows whose key is new are inserted, rows whose key is
// gone are removed, rows that changed place are moved and rows whose content changed send
// dataChanged; nothing is ever reset. A refresh that changes one row therefore changes one row of
// the view: selection, current row and scroll position stay, and the accessibility layer hears of
// each row that goes. Rows with the same key keep their order among themselves.
//
//     modelo_ = new ModeloLista<NotificacionModel>(
//         [](const NotificacionModel &n) { return n.tipo + n.titulo; },          // the key
//         [](const NotificacionModel &n) { return DatosTarjeta {.titulo = n.titulo}; }, // what a row shows
//         this);
//     modelo_->setFilas(valor.data);
//
// A table names its columns (setColumnas); each shows one value of the row, optionally in a colour
// of its own, on a ground of its own or in bold, under a header with an icon.

#include "core/widgets/tarjeta.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QStringList>

#include <concepts>
#include <functional>
#include <utility>

class ModeloListaBase : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;

protected:
    // Brings the rows from the current keys to `nuevas` (one per row of the new list), through the
    // hooks below; the new rows wait in the derived class at the same positions.
    void reemplazar(const QStringList &nuevas);
    // The row now at `fila` takes the new row `fila`; true when what it shows changed.
    virtual bool actualizar(int fila) = 0;
    // The new rows [fila, fila + cuantas) go in at `fila`.
    virtual void insertar(int fila, int cuantas) = 0;
    virtual void quitar(int fila, int cuantas) = 0;
    virtual void mover(int desde, int hacia) = 0;
    virtual int columnas() const = 0;

    // The parts of a row for the card roles.
    static QVariant datoDe(const DatosTarjeta &tarjeta, int role);
    // The keys made unique: a key seen before gets its occurrence appended.
    static QStringList unicas(QStringList claves);
    // The application's font in bold, for a column in bold.
    static QFont fuenteNegrita();

private:
    QStringList claves_;
};

template<typename T>
class ModeloLista : public ModeloListaBase
{
public:
    using Clave = std::function<QString(const T &)>;
    using Dibujo = std::function<DatosTarjeta(const T &)>;
    struct Columna
    {
        QString titulo;
        std::function<QVariant(const T &)> valor;
        Qt::Alignment alineacion = Qt::AlignLeft | Qt::AlignVCenter;
        // Optional: the cell's text colour and ground (Qt::ForegroundRole, Qt::BackgroundRole; an
        // invalid colour: the view's), its text in bold, and an icon before the header's title
        // (the title is then also the header's tooltip).
        std::function<QColor(const T &)> colorTexto;
        std::function<QColor(const T &)> colorFondo;
        bool negrita = false;
        QIcon icono;
    };

    ModeloLista(Clave clave, Dibujo dibujo, QObject *parent = nullptr)
        : ModeloListaBase(parent), clave_(std::move(clave)), dibujo_(std::move(dibujo))
    { }

    // The table's columns; without them the model has one column, the card.
    void setColumnas(QList<Columna> columnas)
    {
        beginResetModel();
        columnas_ = std::move(columnas);
        endResetModel();
    }

    void setFilas(QList<T> filas)
    {
        QStringList claves;
        claves.reserve(filas.size());
        for (const T &fila : filas)
            claves.append(clave_(fila));
        pendientes_ = std::move(filas);
        reemplazar(unicas(std::move(claves)));
        pendientes_.clear();
    }

    const QList<T> &filas() const { return filas_; }
    const T &fila(int i) const { return filas_.at(i); }
    const DatosTarjeta &tarjeta(int i) const { return tarjetas_.at(i); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const int fila = index.row();
        if (!columnas_.isEmpty()) {
            const Columna &c = columnas_.at(index.column());
            switch (role) {
            case Qt::DisplayRole:
                return c.valor(filas_.at(fila));
            case Qt::TextAlignmentRole:
                return QVariant(int(c.alineacion));
            case Qt::ForegroundRole:
                return colorDe(c.colorTexto, fila);
            case Qt::BackgroundRole:
                return colorDe(c.colorFondo, fila);
            case Qt::FontRole:
                return c.negrita ? QVariant(fuenteNegrita()) : QVariant();
            default:
                break;
            }
        }
        return datoDe(tarjetas_.at(fila), role);
    }

    QVariant headerData(int seccion, Qt::Orientation orientacion, int role = Qt::DisplayRole) const override
    {
        if (orientacion == Qt::Horizontal && seccion >= 0 && seccion < columnas_.size()) {
            const Columna &c = columnas_.at(seccion);
            if (role == Qt::DisplayRole)
                return c.titulo;
            if (role == Qt::DecorationRole && !c.icono.isNull())
                return c.icono;
            if (role == Qt::ToolTipRole && !c.icono.isNull())
                return c.titulo;
        }
        return ModeloListaBase::headerData(seccion, orientacion, role);
    }

protected:
    bool actualizar(int i) override
    {
        DatosTarjeta nueva = dibujo_(pendientes_.at(i));
        bool cambio = nueva != tarjetas_.at(i);
        if constexpr (std::equality_comparable<T>)
            cambio = cambio || !(filas_.at(i) == pendientes_.at(i));
        else
            cambio = cambio || !columnas_.isEmpty();
        filas_[i] = pendientes_.at(i);
        tarjetas_[i] = std::move(nueva);
        return cambio;
    }
    void insertar(int i, int cuantas) override
    {
        for (int k = 0; k < cuantas; ++k) {
            filas_.insert(i + k, pendientes_.at(i + k));
            tarjetas_.insert(i + k, dibujo_(pendientes_.at(i + k)));
        }
    }
    void quitar(int i, int cuantas) override
    {
        filas_.remove(i, cuantas);
        tarjetas_.remove(i, cuantas);
    }
    void mover(int desde, int hacia) override
    {
        filas_.move(desde, hacia);
        tarjetas_.move(desde, hacia);
    }
    int columnas() const override { return int(columnas_.size()); }

private:
    QVariant colorDe(const std::function<QColor(const T &)> &color, int fila) const
    {
        if (!color)
            return {};
        const QColor c = color(filas_.at(fila));
        return c.isValid() ? QVariant(c) : QVariant();
    }

    Clave clave_;
    Dibujo dibujo_;
    QList<Columna> columnas_;
    QList<T> filas_;
    QList<DatosTarjeta> tarjetas_;
    QList<T> pendientes_;
};
