#pragma once
// The three dialogs of the cash register: open it ("Abrir caja"), put cash in or take it out
// ("Registrar movimiento") and close it ("Cerrar caja"). They read and check what is typed and return
// it; the caller runs the operation. An amount is read as every typed amount is (leerMontoTecleado:
// "1.500,50", "10.000", "12.5") and rounded to the cent; a refused value stays typed and the reason,
// with how to write it, shows under its field. Enter never confirms. The dialogs keep their size
// while they are typed in.

#include <QDialog>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class CampoConError;
class QAbstractButton;
class QLabel;

struct AperturaCaja
{
    qint64 montoInicial = 0;
    std::optional<QString> nombreDispositivo; // none when left blank
};

struct MovimientoCaja
{
    qint64 monto = 0;
    QString nota;
    QString tipo; // "ingreso" or "retiro"
};

// What the closing shows of a register's summary.
struct ResumenCierre
{
    qint64 totalEfectivo = 0;
    qint64 totalCuentaCorriente = 0;
};

class AbrirCajaDialog : public QDialog
{
    Q_OBJECT
public:
    // Puts the counter name stored under "device_nombre" into its field once it is read.
    explicit AbrirCajaDialog(QWidget *parent = nullptr);

    static QCoro::Task<std::optional<AperturaCaja>> pedir(QWidget *parent);

    CampoConError *campoNombre() const { return nombre_; }
    CampoConError *campoMonto() const { return monto_; }
    std::optional<AperturaCaja> resultado() const { return resultado_; }
    // Whether the stored name was read (or found missing).
    bool nombreCargado() const { return nombreCargado_; }

Q_SIGNALS:
    void nombreLeido();

private:
    void cargarNombreGuardado();
    void confirmar();

    CampoConError *nombre_;
    CampoConError *monto_;
    std::optional<AperturaCaja> resultado_;
    bool nombreCargado_ = false;
    bool guardando_ = false;
    bool terminado_ = false;
};

class MovimientoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MovimientoDialog(QWidget *parent = nullptr);

    static QCoro::Task<std::optional<MovimientoCaja>> pedir(QWidget *parent);

    QAbstractButton *ingreso() const { return ingreso_; }
    QAbstractButton *retiro() const { return retiro_; }
    CampoConError *campoMonto() const { return monto_; }
    CampoConError *campoMotivo() const { return motivo_; }
    std::optional<MovimientoCaja> resultado() const { return resultado_; }

private:
    void confirmar();

    QAbstractButton *ingreso_;
    QAbstractButton *retiro_;
    CampoConError *monto_;
    CampoConError *motivo_;
    std::optional<MovimientoCaja> resultado_;
};

class CerrarCajaDialog : public QDialog
{
    Q_OBJECT
public:
    // Without a summary (a register known only on this device) it says the expected cash is worked
    // out when the register syncs.
    explicit CerrarCajaDialog(std::optional<ResumenCierre> resumen, QWidget *parent = nullptr);

    // The counted cash in cents.
    static QCoro::Task<std::optional<qint64>> pedir(QWidget *parent, std::optional<ResumenCierre> resumen);

    QLabel *esperado() const { return esperado_; }
    QLabel *cuentaCorriente() const { return cuentaCorriente_; }
    CampoConError *campoMonto() const { return monto_; }
    std::optional<qint64> resultado() const { return resultado_; }

private:
    void confirmar();

    QLabel *esperado_;
    QLabel *cuentaCorriente_ = nullptr;
    CampoConError *monto_;
    std::optional<qint64> resultado_;
};
