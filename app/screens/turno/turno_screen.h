#pragma once
// The "Pase de turno" section, in three tabs:
//  - "Parte de turno" (Parte): who is on duty now and next, and everything written about the
//    residents in the last 8, 12 (at start) or 24 hours; a line with a resident opens the record;
//  - "Cuidados de hoy" (CuidadosHoy): how many times each care was recorded today per resident;
//  - "Incidencias abiertas" (Abiertas): the open incidents, with their actions; the tab shows how
//    many there are.
// Only users with "ver_historia_clinica" see it; the screen checks it itself, whoever opened it.

#include "core/state/state.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "core/widgets/vista_lista.h"
#include "models/quelvara_model.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

class QAbstractButton;
class QLabel;
class QTabWidget;
class VistaAsincrona;

// One cell of the care table: how many times the care was recorded today, shown in a 30 px disc.
class Conteo
{
public:
    Conteo(const CuidadosDelDiaModel &cuidados, const QString &tipo);

    qint64 cuenta() const { return n_; }
    // "–" for 0, else the number.
    QString texto() const;
    QColor colorTexto() const;
    QColor colorFondo() const;

private:
    qint64 n_;
    QString tipo_;
};

class Parte : public QWidget
{
    Q_OBJECT
public:
    explicit Parte(QWidget *parent = nullptr);
    ~Parte() override;

    int horas() const { return horas_; }
    void elegirHoras(int horas);
    QCoro::Task<> refrescar();

    // The feed's lines shown now; a line with a resident opens the record.
    const ModeloLista<AnotacionModel> *lineas() const { return lineas_; }
    VistaLista *lista() const { return lista_; }

private:
    int horas_ = 12;
    QList<QAbstractButton *> opciones_;
    ModeloLista<AnotacionModel> *lineas_;
    VistaLista *lista_;
    VistaAsincrona *vista_;
};

class CuidadosHoy : public QWidget
{
    Q_OBJECT
public:
    // The care types of the table's columns, in order (every type but "otro").
    static QStringList columnas();

    explicit CuidadosHoy(QWidget *parent = nullptr);
    ~CuidadosHoy() override;

    TablaDatos *tabla() const { return tabla_; }
    const ModeloLista<CuidadosDelDiaModel> *filas() const { return filas_; }
    VistaAsincrona *vista() const { return vista_; }
    QCoro::Task<> refrescar();

private:
    void dibujar(const QList<CuidadosDelDiaModel> &lista);

    ModeloLista<CuidadosDelDiaModel> *filas_;
    QLabel *intro_;
    TablaDatos *tabla_;
    VistaAsincrona *vista_;
};

class Abiertas : public QWidget
{
    Q_OBJECT
public:
    explicit Abiertas(QWidget *parent = nullptr);
    ~Abiertas() override;
    QCoro::Task<> refrescar();

    // The open incidents shown now; each row's "⋮" offers its marks.
    const ModeloLista<IncidenciaModel> *incidencias() const { return incidencias_; }
    VistaLista *lista() const { return lista_; }
    VistaAsincrona *vista() const { return vista_; }

private:
    ModeloLista<IncidenciaModel> *incidencias_;
    VistaLista *lista_;
    VistaAsincrona *vista_;
};

class TurnoScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit TurnoScreen(QWidget *parent = nullptr);
    ~TurnoScreen() override;

    QTabWidget *pestanas() const { return tabs_; }
    Parte *parte() const { return parte_; }
    CuidadosHoy *cuidados() const { return cuidados_; }
    Abiertas *abiertas() const { return abiertas_; }
    int insignia() const { return insignia_; }

private:
    QTabWidget *tabs_ = nullptr;
    Parte *parte_ = nullptr;
    CuidadosHoy *cuidados_ = nullptr;
    Abiertas *abiertas_ = nullptr;
    int insignia_ = 0;
    state::Watch abiertasWatch_;
};
