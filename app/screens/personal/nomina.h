#pragma once
// The "Nómina" tab (administrators only): one month's payroll. Its totals as three tiles, a note
// when people have nothing loaded, then a list of the staff members, each followed by the month's
// payments. From
// here the administrator loads the month's salaries, adds, edits, pays, returns to pending and
// deletes payments, and opens a person's history. Every change goes to the service and the month
// is read again from it; a refusal is said in a transient message and leaves the month as it was.

#include "core/state/state.h"
#include "core/widgets/cabecera_periodo.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/modelo_lista.h"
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
class VistaLista;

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

// The dialog that adds or edits one payment. "Guardar" closes it only with an amount that reads.
class PagoDialog : public MarcoDialogo
{
    Q_OBJECT
public:
    PagoDialog(const FilaNominaModel &fila, const std::optional<PagoModel> &pago, QWidget *parent = nullptr);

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
class PagarDialog : public MarcoDialogo
{
    Q_OBJECT
public:
    PagarDialog(const FilaNominaModel &fila, const PagoModel &pago, QWidget *parent = nullptr);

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

// A row of the month's list: a staff member (no `pago`), or one of the member's payments under it.
// Each carries the month it was read for, which its actions post to.
struct FilaNomina
{
    FilaNominaModel persona;
    QString periodo;
    std::optional<PagoModel> pago;

    bool operator==(const FilaNomina &) const = default;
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
    // The month's rows: each member, then the member's payments.
    const ModeloLista<FilaNomina> *filas() const { return filas_; }
    VistaLista *lista() const { return lista_; }
    // The members shown, in order.
    QList<FilaNominaModel> personas() const;

    // What a row shows: a member with the initials, "(dado de baja)", the position, seniority and
    // salary, "Al día" or "Falta $ ..." as a chip; a payment with its concept, its state and its
    // amount. Both have "Más opciones".
    static DatosTarjeta tarjeta(const FilaNomina &fila);
    // "Al día", "Falta $ 0,01" or none.
    static QStringList chips(const FilaNominaModel &persona);
    static QString linea(const FilaNominaModel &persona);
    // The options of a row's "Más opciones": "Agregar pago" and "Historial" on a member; "Pagar"
    // (pending), "Editar", "Volver a pendiente" (paid) and "Borrar" on a payment.
    static QStringList opciones(const FilaNomina &fila);
    // Runs the option named `opcion` of the row.
    void elegir(const FilaNomina &fila, const QString &opcion);
    QLabel *nota() const { return nota_; }
    QLabel *vacio() const { return vacio_; }

    // A payment of `persona` for `periodo`, new (none) or existing, through its dialog.
    QCoro::Task<> editarPago(FilaNominaModel persona, QString periodo, std::optional<PagoModel> pago);
    QCoro::Task<> pagar(FilaNominaModel persona, PagoModel pago);
    QCoro::Task<> historial(FilaNominaModel persona);

    // Loads the shown month's salaries.
    QCoro::Task<> generarSueldos();
    // Runs one change of a payment and reads the month again; a refusal is told.
    QCoro::Task<> accion(std::function<QCoro::Task<>()> operacion);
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
    ModeloLista<FilaNomina> *filas_;
    VistaLista *lista_;
};
