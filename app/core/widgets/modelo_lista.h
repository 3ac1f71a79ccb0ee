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
// The common refresh (the same keys in the same order) only compares rows: when the rows compare
// with ==, the rows are compared first and only the keys of those that differ are taken, so such a
// refresh costs one comparison per row and the work of the rows that changed, which alone are
// copied and announced. A row's card (`dibujo`) is drawn when
// the view first asks for it after each setFilas(), so a refresh of a long list draws the rows on
// the screen, not every row; a card that follows something outside its row is drawn anew after the
// next setFilas() too. A row whose card was never drawn costs a pointer beside the row itself.
//
// A first fill takes the list as it is (shared with the caller's, nothing copied row by row), and
// a refresh costs time in proportion to the rows: a long list whose kept rows changed their order
// is rearranged at once (one layout change that keeps the selection and the current row), not a
// row moved at a time.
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
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <concepts>
#include <functional>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

class ModeloListaBase : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;

protected:
    // Brings the rows from the current keys to `nuevas` (one per row of the new list, repeats
    // allowed), through the hooks below; the new rows wait in the derived class at the same positions.
    void reemplazar(QStringList nuevas);
    // The row now at `fila` takes the new row `fila`; true when what it shows changed.
    virtual bool actualizar(int fila) = 0;
    // The new rows [fila, fila + cuantas) go in at `fila`.
    virtual void insertar(int fila, int cuantas) = 0;
    // The rows [fila, fila + cuantas) go from what the model shows; the rows kept may stay where
    // they are stored until compactar(), which comes once after the last run of a refresh goes.
    virtual void quitar(int fila, int cuantas) = 0;
    virtual void compactar() = 0;
    virtual void mover(int desde, int hacia) = 0;
    // The row stored at desde[k] goes to row k, for every row (a permutation).
    virtual void reordenar(const QList<int> &desde) = 0;
    virtual int columnas() const = 0;

    // The key `clave` gave the row now at `fila`.
    const QString &claveCruda(int fila) const { return crudas_.at(fila); }
    // Announces that what the row at `fila` shows changed, across all its columns.
    void avisarCambio(int fila);

    // The parts of a row for the card roles.
    static QVariant datoDe(const DatosTarjeta &tarjeta, int role);
    // The keys made unique: a key seen before gets its occurrence appended.
    static QStringList unicas(QStringList claves);
    // Up to this many rows, kept rows that change their order are moved one by one (each move is
    // announced as such); a longer list is rearranged in one layout change.
    static constexpr int kMoverUnaAUna = 1000;
    // The application's font in bold, for a column in bold.
    static QFont fuenteNegrita();

private:
    // The kept rows (every one among `nuevas`) put in the order they have there, in one layout change.
    void ordenarComo(const QStringList &nuevas, const QSet<QString> &actuales);

    QStringList claves_; // unique
    QStringList crudas_; // as the key function gave them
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
        if constexpr (std::equality_comparable<T>) {
            if (refrescar(filas))
                return;
        }
        QStringList claves;
        claves.reserve(filas.size());
        for (const T &fila : std::as_const(filas)) // a list shared with the caller's stays shared
            claves.append(clave_(fila));
        pendientes_ = std::move(filas);
        ++generacion_; // every card is drawn again when next asked for
        reemplazar(std::move(claves));
        pendientes_ = QList<T>(); // let go: clear() would keep a buffer as large when shared
    }

    const QList<T> &filas() const { return filas_; }
    const T &fila(int i) const { return filas_.at(guardada(i)); }
    const DatosTarjeta &tarjeta(int i) const
    {
        const int g = guardada(i);
        std::unique_ptr<DatosTarjeta> &t = tarjetas_[size_t(g)];
        if (dibujadas_.at(g) != generacion_ || !t) {
            if (t)
                *t = dibujo_(filas_.at(g));
            else
                t = std::make_unique<DatosTarjeta>(dibujo_(filas_.at(g)));
            dibujadas_[g] = generacion_;
        }
        return *t;
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const int fila = index.row();
        if (!columnas_.isEmpty()) {
            const Columna &c = columnas_.at(index.column());
            switch (role) {
            case Qt::DisplayRole:
                return c.valor(this->fila(fila));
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
        return datoDe(tarjeta(fila), role);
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
        if constexpr (std::equality_comparable<T>) {
            // An equal row stays as it is; its card is drawn anew when next asked for.
            if (filas_.at(i) == pendientes_.at(i))
                return false;
            filas_[i] = pendientes_.at(i);
            dibujadas_[i] = 0; // a card drawn meanwhile (a view asking during the change) is of the old row
            return true;
        } else {
            // Without ==, the card tells what changed (a table's columns always may have); a card
            // never drawn was never shown.
            auto nueva = std::make_unique<DatosTarjeta>(dibujo_(pendientes_.at(i)));
            std::unique_ptr<DatosTarjeta> &vieja = tarjetas_[size_t(i)];
            const bool cambio = (dibujadas_.at(i) != 0 && vieja && *nueva != *vieja) || !columnas_.isEmpty();
            filas_[i] = pendientes_.at(i);
            vieja = std::move(nueva);
            dibujadas_[i] = generacion_;
            return cambio;
        }
    }
    void insertar(int i, int cuantas) override
    {
        if (filas_.isEmpty() && cuantas == pendientes_.size()) {
            // The first fill takes the list itself (shared with the caller's; nothing is copied).
            filas_ = pendientes_;
        } else {
            // The whole run at once (the rows after it move once), then each row in its place.
            filas_.insert(i, cuantas, pendientes_.at(i));
            for (int k = i + 1; k < i + cuantas; ++k)
                filas_[k] = pendientes_.at(k);
        }
        // Cards not drawn yet: a null pointer each.
        std::vector<std::unique_ptr<DatosTarjeta>> nulas(static_cast<size_t>(cuantas));
        tarjetas_.insert(tarjetas_.begin() + i, std::make_move_iterator(nulas.begin()),
                         std::make_move_iterator(nulas.end()));
        dibujadas_.insert(i, cuantas, 0);
    }
    void quitar(int i, int cuantas) override
    {
        // Only the places of the rows kept move, one int each: a refresh that removes rows in many
        // runs moves no row until compactar(), and then each kept row once.
        if (!quitando_) {
            vivas_.resize(filas_.size());
            std::iota(vivas_.begin(), vivas_.end(), 0);
            quitando_ = true;
        }
        vivas_.remove(i, cuantas);
    }
    void compactar() override
    {
        if (!quitando_)
            return;
        quitando_ = false;
        if (vivas_.isEmpty()) {
            // A list shared with the value read is let go, not copied.
            filas_ = QList<T>();
            std::vector<std::unique_ptr<DatosTarjeta>>().swap(tarjetas_);
            dibujadas_ = QList<quint32>();
        } else if (vivas_.size() != filas_.size()) {
            tomarEnOrden(vivas_);
        }
        vivas_.clear();
    }
    void mover(int desde, int hacia) override
    {
        filas_.move(desde, hacia);
        const auto d = tarjetas_.begin() + desde;
        const auto h = tarjetas_.begin() + hacia;
        if (desde < hacia)
            std::rotate(d, d + 1, h + 1);
        else if (hacia < desde)
            std::rotate(h, d, d + 1);
        dibujadas_.move(desde, hacia);
    }
    void reordenar(const QList<int> &desde) override { tomarEnOrden(desde); }
    int columnas() const override { return int(columnas_.size()); }

private:
    // The common refresh: as many rows as before, where each row that differs from the one in its
    // place keeps that row's key. The new list is taken as it is (it may share its rows with the
    // caller's: the same list again is not even compared) and only the rows that differ are
    // announced. False, with nothing touched, when a key came, went or moved.
    bool refrescar(QList<T> &filas)
        requires std::equality_comparable<T>
    {
        if (filas.size() != filas_.size())
            return false;
        QList<int> distintas;
        if (filas.constData() != filas_.constData()) {
            for (qsizetype i = 0; i < filas.size(); ++i) {
                if (filas.at(i) == filas_.at(i))
                    continue;
                if (clave_(filas.at(i)) != claveCruda(int(i)))
                    return false;
                distintas.append(int(i));
            }
        }
        filas_ = std::move(filas);
        ++generacion_; // every card is drawn again when next asked for
        for (const int i : distintas) {
            dibujadas_[i] = 0;
            avisarCambio(i);
        }
        return true;
    }

    // The rows stored at `lugares`, in that order, become the rows.
    void tomarEnOrden(const QList<int> &lugares)
    {
        QList<T> filas;
        std::vector<std::unique_ptr<DatosTarjeta>> tarjetas;
        QList<quint32> dibujadas;
        filas.reserve(lugares.size());
        tarjetas.reserve(size_t(lugares.size()));
        dibujadas.reserve(lugares.size());
        // The rows are copied while their list is shared with the value read (a copy shares the
        // strings), moved when the model alone holds them.
        const bool propias = filas_.isDetached();
        for (const int g : lugares) {
            if (propias)
                filas.append(std::move(filas_[g]));
            else
                filas.append(filas_.at(g));
            tarjetas.push_back(std::move(tarjetas_[size_t(g)]));
            dibujadas.append(dibujadas_.at(g));
        }
        filas_ = std::move(filas);
        tarjetas_ = std::move(tarjetas);
        dibujadas_ = std::move(dibujadas);
    }

    // Where the row the model shows at `fila` is stored: the same place, except while a refresh
    // removes runs of rows (see quitar()).
    int guardada(int fila) const { return quitando_ ? vivas_.at(fila) : fila; }

    QVariant colorDe(const std::function<QColor(const T &)> &color, int fila) const
    {
        if (!color)
            return {};
        const QColor c = color(this->fila(fila));
        return c.isValid() ? QVariant(c) : QVariant();
    }

    Clave clave_;
    Dibujo dibujo_;
    QList<Columna> columnas_;
    QList<T> filas_;
    // Drawn on demand: a card is current when its generation is the model's; none until drawn.
    mutable std::vector<std::unique_ptr<DatosTarjeta>> tarjetas_;
    mutable QList<quint32> dibujadas_;
    quint32 generacion_ = 1;
    QList<T> pendientes_;
    // While a refresh removes runs: the stored place of each row shown.
    QList<int> vivas_;
    bool quitando_ = false;
};
