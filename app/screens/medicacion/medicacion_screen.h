#pragma once
// The "Medicación" section, in two tabs:
//  - "Ronda del día" (_Ronda): the doses of one day grouped by time, the day's figures and progress,
//    and per dose the buttons that mark it given or not given (with a reason), or undo that;
//  - "Stock por terminarse" (_StockBajo): the prescriptions about to run out, with "Reponer" and a
//    WhatsApp message to the family; its tab shows how many there are.
// The day of the round is diaMedicacionProvider: it outlives the screen. Only users with
// "ver_historia_clinica" see the round; the screen checks it itself, whoever opened it.

#include "core/state/state.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/cabecera_periodo.h"
#include "models/quelvara_model.h"
#include "core/widgets/dialogo_campo.h"

#include <QDate>
#include <QDialog>
#include <QFrame>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class CampoTexto;
class VistaAsincrona;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QTabWidget;
class QVBoxLayout;
class QWidget;

// A figure tile: the icon, and beside it the value over the label, on the colour at 8 %.
class _Cifra : public QFrame
{
    Q_OBJECT
public:
    _Cifra(const QString &etiqueta, const QString &valor, const QColor &color, const QString &icono,
           QWidget *parent = nullptr);
    QString etiqueta() const { return etiqueta_; }
    QString valor() const { return valor_; }

private:
    QString etiqueta_;
    QString valor_;
};

// "¿Por qué no se dio?": the reason, trimmed; empty when "Registrar" was pressed on a blank field,
// none when cancelled or dismissed.
class DialogoMotivo : public DialogoCampo
{
    Q_OBJECT
public:
    explicit DialogoMotivo(QWidget *parent = nullptr);
    QPushButton *registrar() const { return accion(); }
    static QCoro::Task<std::optional<QString>> pedir(QWidget *parent);
};

// One dose of the round.
class _FilaToma : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kAnchoEnLinea = 560;

    explicit _FilaToma(const TomaModel &toma, QWidget *parent = nullptr);

    const TomaModel &toma() const { return toma_; }
    bool ocupada() const { return ocupada_; }
    // Buttons on the texts' line (at least 560 wide) or on a line of their own.
    bool enLinea() const { return enLinea_; }

    // "Ana Paz  ·  Hab 1 · A", "Enalapril — 10 mg (oral)", the state line and the stock warning.
    static QString titulo(const TomaModel &t);
    static QString detalle(const TomaModel &t);
    static QString lineaEstado(const TomaModel &t); // empty when none
    static QString avisoStock(const TomaModel &t); // empty when none
    static QColor color(const TomaModel &t);
    static QString icono(const TomaModel &t);

    // Registers the dose in `estado` ("dada", "omitida", "pendiente"); for "omitida" asks the reason.
    void _registrar(const QString &estado);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void colocar();
    void setOcupada(bool ocupada);

    TomaModel toma_;
    bool ocupada_ = false;
    bool enLinea_ = true;
    QGridLayout *grilla_;
    QWidget *icono_;
    QWidget *textos_;
    QWidget *botones_;
    QList<QPushButton *> acciones_;
};

// The round of the shown day.
class _Ronda : public QWidget
{
    Q_OBJECT
public:
    struct Grupo
    {
        QString horario;
        QList<TomaModel> tomas;
        // "3 de 5": the doses registered of all of the group's.
        QString cuenta() const;
    };
    // One group per "horario", in the order each first occurs; doses in list order.
    static QList<Grupo> agrupar(const QList<TomaModel> &tomas);
    // (given + omitted) / total; 0 when the total is 0.
    static double progreso(const MedicacionDiaModel &dia);
    // "Hoy, 05/03/2025" for today, else "04/03/2025".
    static QString textoDia(QDate dia, QDate hoy);

    explicit _Ronda(QWidget *parent = nullptr);
    ~_Ronda() override;

    QProgressBar *barra() const { return barra_; }
    QPushButton *botonDia() const { return cabecera_->botonTitulo(); }
    CabeceraPeriodo *cabecera() const { return cabecera_; }
    VistaAsincrona *vista() const { return vista_; }
    // Opens the date picker (2024-01-01 to today + 7).
    void elegirDia();
    QCoro::Task<> refrescar();

private:
    void dibujar(const MedicacionDiaModel &dia);

    CabeceraPeriodo *cabecera_;
    VistaAsincrona *vista_;
    QStackedLayout *pila_;
    QLabel *mensaje_;
    QWidget *contenido_;
    QVBoxLayout *columna_;
    QProgressBar *barra_ = nullptr;
};

// The prescriptions about to run out.
class _StockBajo : public QWidget
{
    Q_OBJECT
public:
    // "Quedan 6 unidades · 2 tomas por día".
    static QString subtitulo(const StockBajoModel &s);
    // The family's WhatsApp text.
    static QString mensajeFamilia(const StockBajoModel &s);
    // The click-to-chat address with the text; none without a family phone.
    static std::optional<QString> direccionFamilia(const StockBajoModel &s);

    explicit _StockBajo(QWidget *parent = nullptr);
    ~_StockBajo() override;

    void reponer(const StockBajoModel &s);
    QCoro::Task<> refrescar();

private:
    void dibujar(const QList<StockBajoModel> &lista);

    QStackedLayout *pila_;
    QLabel *mensaje_;
    QVBoxLayout *columna_;
    state::Watch watch_;
};

class MedicacionScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit MedicacionScreen(QWidget *parent = nullptr);
    ~MedicacionScreen() override;

    QTabWidget *pestanas() const { return tabs_; }
    _Ronda *ronda() const { return ronda_; }
    _StockBajo *stockBajo() const { return stock_; }
    // The number on the low-stock tab; 0 when none shows.
    int insignia() const { return insignia_; }

private:
    void mostrarInsignia(int n);

    QTabWidget *tabs_ = nullptr;
    _Ronda *ronda_ = nullptr;
    _StockBajo *stock_ = nullptr;
    int insignia_ = 0;
    state::Watch stockWatch_;
};
