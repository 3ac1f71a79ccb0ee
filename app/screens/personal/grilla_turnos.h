#pragma once
// The "Turnos" tab: the week's roster as a table, one row per staff member and one column per day
// from Monday to Sunday, each cell with the chips of the shifts that person works that day, a
// legend of the shifts above and a coverage row under it (how many people each shift has each
// day; none in red). Everyone moves through the weeks; administrators also assign shifts by
// clicking a cell, copy the previous week and edit the shift definitions.
//
// The table is one QTableView painted by a delegate (no widget per cell): 190 for the names, 108
// per day, 52 per person; it scrolls sideways on narrow windows while the page scrolls down.

#include "core/state/state.h"
#include "core/widgets/cabecera_periodo.h"
#include "models/personal_model.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QPointer>
#include <QTableView>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class Flujo;
class QLabel;
class QPushButton;
class QToolButton;
class VistaAsincrona;

// The roster as rows of a table: the header row, one row per person, the coverage row.
class ModeloGrilla : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setGrilla(GrillaTurnosModel grilla, QDate lunes, QDate hoy, bool admin);
    const GrillaTurnosModel &grilla() const { return grilla_; }
    QDate lunes() const { return lunes_; }
    QDate hoy() const { return hoy_; }
    bool admin() const { return admin_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // Display: the texts as a reader gets them (the header's day, a name, the shift names of a
    // cell joined with ", ", the coverage lines); tooltip: the shifts with their hours.
    QVariant data(const QModelIndex &index, int role) const override;

    bool esEncabezado(int fila) const { return fila == 0; }
    bool esCobertura(int fila) const { return fila == rowCount() - 1; }
    // The person of a row, or none for the header and coverage rows.
    const PersonalModel *persona(int fila) const;
    QDate dia(int columna) const { return lunes_.addDays(columna - 1); }
    // The shifts of a cell, in the roster's order.
    QList<FranjaModel> franjasDe(int fila, int columna) const;

private:
    GrillaTurnosModel grilla_;
    QDate lunes_;
    QDate hoy_;
    bool admin_ = false;
};

class TablaGrilla : public QTableView
{
    Q_OBJECT
public:
    static constexpr int kAnchoNombre = 190;
    static constexpr int kAnchoDia = 108;
    static constexpr int kAltoFila = 52;

    explicit TablaGrilla(QWidget *parent = nullptr);
    ModeloGrilla *modelo() const { return modelo_; }
    // Shows the roster and sizes the table to all its rows.
    void mostrar(const GrillaTurnosModel &grilla, QDate lunes, QDate hoy, bool admin);
    // The height the coverage row needs for `franjas` shifts.
    static int altoCobertura(qsizetype franjas);
    // The width of all the columns.
    static int anchoTotal();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ajustarAlto();

    ModeloGrilla *modelo_;
    int alto_ = 0;
};

class GrillaTurnos : public QWidget
{
    Q_OBJECT
public:
    explicit GrillaTurnos(bool admin, QWidget *parent = nullptr);
    ~GrillaTurnos() override;

    // "Lun 3"; empty for an invalid date (the header of a table that has no week yet).
    static QString encabezadoDia(QDate dia);
    // "Lun 3/11", the cell dialog's day; empty for an invalid date.
    static QString diaCorto(QDate dia);
    // How many people of the roster work `franjaId` on `dia`.
    static int cobertura(const GrillaTurnosModel &grilla, const QString &franjaId, QDate dia);
    // "M: 2": the first letter of the shift's name and its coverage.
    static QString lineaCobertura(const FranjaModel &franja, int cuantos);

    bool admin() const { return admin_; }
    CabeceraPeriodo *cabecera() const { return cabecera_; }
    QLabel *titulo() const { return cabecera_->titulo(); }
    QPushButton *estaSemana() const { return cabecera_->actual(); }
    QToolButton *anterior() const { return cabecera_->anterior(); }
    QToolButton *siguiente() const { return cabecera_->siguiente(); }
    QPushButton *copiar() const { return copiar_; }
    QPushButton *horarios() const { return horarios_; }
    VistaAsincrona *vista() const { return vista_; }
    TablaGrilla *tabla() const { return tabla_; }
    QLabel *vacio() const { return vacio_; }
    QLabel *ayuda() const { return ayuda_; }
    QStringList leyenda() const;

    // The cell dialog of one person and day; on "Guardar" the changed shifts go to the service one
    // after another, in the roster's order, stopping at the first refusal.
    QCoro::Task<> editarCelda(GrillaTurnosModel grilla, PersonalModel persona, QDate dia);
    // Copies the previous week into the shown one.
    QCoro::Task<> copiarSemanaAnterior();
    // Opens the shift definitions and reads the roster again when they close.
    QCoro::Task<> abrirFranjas();
    // Reads the roster again.
    QCoro::Task<> refrescar();

private:
    void dibujar(const GrillaTurnosModel &grilla);
    void aviso(const QString &texto);

    bool admin_;
    QDate lunes_; // the week of the drawn roster
    CabeceraPeriodo *cabecera_;
    QPushButton *copiar_ = nullptr;
    QPushButton *horarios_ = nullptr;
    VistaAsincrona *vista_;
    QWidget *leyendaCaja_;
    Flujo *leyenda_;
    TablaGrilla *tabla_;
    QWidget *tablaCaja_;
    QLabel *vacio_;
    QLabel *ayuda_ = nullptr;
};
