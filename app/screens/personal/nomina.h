#pragma once
// The "Nómina" tab (administrators only): one month's payroll. Its totals as three tiles, a note
// when people have nothing loaded, then one card per staff member with the month's payments. From
// here the administrator loads the month's salaries, adds, edits, pays, returns to pending and
// deletes payments, and opens a person's history. Every change goes to the service and the month
// is read again from it; a refusal is said in a transient message and leaves the month as it was.

#include "core/state/state.h"
#include "core/widgets/cabecera_periodo.h"
#include "core/widgets/dialogo.h"
#include "models/personal_model.h"

#include <QColor>
#include <QDate>
#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class CampoTexto;
class Flujo;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class VistaAsincrona;

// A figure of the month: icon and value in the colour over its label, on the colour at 8%.
class CifraNomina : public QFrame
{
public:
    static constexpr int kAncho = 230;
    CifraNomina(const QString &etiqueta, const QString &valor, const QColor &color, const QString &icono,
                QWidget *parent = nullptr);
    QString etiqueta() const;
    QString valor() const;
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor color_;
    QLabel *etiqueta_;
    QLabel *valor_;
};

class Nomina;

// The dialog of one payment, new or existing. "Guardar" closes it only with an amount that reads.
class DialogoPago : public MarcoDialogo
{
    Q_OBJECT
public:
    DialogoPago(const FilaNominaModel &fila, const std::optional<PagoModel> &pago, QWidget *parent = nullptr);

    // The starting concept and amount text of a payment of `fila` (none: a new one).
    static QString conceptoInicial(const FilaNominaModel &fila, const std::optional<PagoModel> &pago);
    static QString montoInicial(const FilaNominaModel &fila, const std::optional<PagoModel> &pago);

    QComboBox *concepto() const { return concepto_; }
    CampoTexto *monto() const { return monto_; }
    CampoTexto *detalle() const { return detalle_; }
    QCheckBox *pagado() const { return pagado_; }
    QLabel *error() const { return error_; }
    QPushButton *guardar() const { return guardar_; }
    // Valid once the dialog was accepted.
    double montoLeido() const { return montoLeido_; }

private:
    void intentar();

    QComboBox *concepto_;
    CampoTexto *monto_;
    QLabel *error_;
    CampoTexto *detalle_;
    QCheckBox *pagado_ = nullptr;
    QPushButton *guardar_;
    double montoLeido_ = 0;
};

// The dialog that marks a pending payment as paid.
class DialogoPagar : public MarcoDialogo
{
    Q_OBJECT
public:
    DialogoPagar(const FilaNominaModel &fila, const PagoModel &pago, QWidget *parent = nullptr);

    QDate fecha() const { return fecha_; }
    void setFecha(QDate fecha);
    QString medio() const;
    QComboBox *medios() const { return medios_; }
    QWidget *lineaCbu() const { return lineaCbu_; }
    QToolButton *copiar() const { return copiar_; }
    QDate ultimoDia() const;

private:
    void mostrarCbu();

    QDate fecha_;
    std::optional<QString> cbu_;
    QComboBox *medios_;
    QWidget *lineaCbu_;
    QToolButton *copiar_ = nullptr;
    class CampoFecha *campoFecha_;
};

// One staff member's card of the month.
class FilaPersona : public QFrame
{
    Q_OBJECT
public:
    FilaPersona(const FilaNominaModel &fila, const QString &periodo, Nomina *nomina, QWidget *parent = nullptr);

    const FilaNominaModel &fila() const { return fila_; }
    // "Al día", "Falta $ 0,01" or empty.
    QStringList chips() const;
    QString linea() const;

    QCoro::Task<> _editarPago(std::optional<PagoModel> pago);
    QCoro::Task<> _pagar(PagoModel pago);
    QCoro::Task<> _historial();

private:
    FilaNominaModel fila_;
    QString periodo_;
    QPointer<Nomina> nomina_;
    QLabel *linea_;
    QList<QLabel *> chips_;
};

class Nomina : public QWidget
{
    Q_OBJECT
public:
    explicit Nomina(QWidget *parent = nullptr);
    ~Nomina() override;

    // The grey note about people with nothing loaded; empty for 0.
    static QString notaSinCargar(qint64 cuantos);

    CabeceraPeriodo *cabecera() const { return cabecera_; }
    QLabel *titulo() const { return cabecera_->titulo(); }
    QToolButton *anterior() const { return cabecera_->anterior(); }
    QToolButton *siguiente() const { return cabecera_->siguiente(); }
    QPushButton *generar() const { return generar_; }
    VistaAsincrona *vista() const { return vista_; }
    QList<CifraNomina *> cifras() const;
    QList<FilaPersona *> filas() const;
    QLabel *nota() const { return nota_; }
    QLabel *vacio() const { return vacio_; }

    // Loads the shown month's salaries.
    QCoro::Task<> _generar();
    // Runs one change of a payment and reads the month again; a refusal is told.
    QCoro::Task<> _accion(std::function<QCoro::Task<>()> operacion);
    QCoro::Task<> refrescar();
    void aviso(const QString &texto);

private:
    void dibujar(const NominaModel &nomina);

    CabeceraPeriodo *cabecera_;
    QPushButton *generar_;
    VistaAsincrona *vista_;
    QWidget *cifrasCaja_;
    Flujo *cifras_;
    QLabel *nota_;
    QLabel *vacio_;
    QVBoxLayout *filas_;
    QWidget *filasCaja_;
};
