/*
 * Builds the cash register's three dialogs and turns what is typed into a result struct or a
 * number of cents. Each pedir() creates its dialog over the parent's window and waits for it
 * through dialogos::esperar, while the confirm button runs confirmar(). That method reads the
 * fields, leaves the dialog open when a value is refused, and otherwise fills resultado_ before it
 * calls accept(). The opening dialog also waits on secure storage, to read the counter's name and
 * to save it, so its coroutines check that the dialog still exists and has not finished before
 * they go on.
 */
#include "screens/caja/widgets/caja_dialogs.h"

#include "core/async.h"
#include "core/form_values.h"
#include "core/formato.h"
#include "core/widgets/campo_con_error.h"
#include "core/widgets/dialogos.h"
#include "services/secure_storage_service.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Every cash dialog is this wide at least, whatever its fields hold.
constexpr int kAnchoDialogoCaja = 360;

// The amount field of all three dialogs, so prefix and input hint stay the same. The hint only
// steers on-screen keyboards; what is accepted is decided later by leerMonto().
CampoConError *nuevoCampoMonto(const QString &etiqueta, QWidget *parent)
{
    auto *c = new CampoConError(etiqueta, QStringLiteral("$ "), parent);
    c->editor()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return c;
}

QLabel *grisCajaDialogo(const QString &texto, QWidget *parent)
{
    auto *l = new QLabel(texto, parent);
    l->setProperty("secondary", true);
    l->setWordWrap(true);
    return l;
}

} // namespace

// ---- AbrirCajaDialog

AbrirCajaDialog::AbrirCajaDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("abrirCajaDialog"));
    setWindowTitle(QStringLiteral("Abrir caja"));
    setMinimumWidth(kAnchoDialogoCaja);
    auto *columna = new QVBoxLayout(this);
    columna->addWidget(dialogos::titulo(QStringLiteral("Abrir caja"), this));
    nombre_ = new CampoConError(QStringLiteral("Nombre de este mostrador (opcional)"), QString(), this);
    nombre_->editor()->setPlaceholderText(QStringLiteral("Ej: Mostrador 1"));
    columna->addWidget(nombre_);
    monto_ = nuevoCampoMonto(QStringLiteral("Monto inicial"), this);
    columna->addWidget(monto_);
    dialogos::acciones(this, columna, QStringLiteral("Abrir"), [this]() { confirmar(); });
    setFocusProxy(monto_->editor());
    // finished is emitted on accept and on cancel alike. A closed dialog can still exist while a
    // storage call is pending, so the QPointer checks alone would not tell the coroutines that the
    // answer is no longer wanted.
    connect(this, &QDialog::finished, this, [this]() { terminado_ = true; });
    cargarNombreGuardado();
}

// Runs in the background, so the dialog can be used while the storage answers. On success and on
// failure nombreCargado_ is set before nombreLeido() is emitted, so a listener already sees the
// final state; a dialog that finished meanwhile gets neither.
void AbrirCajaDialog::cargarNombreGuardado()
{
    QPointer<AbrirCajaDialog> self(this);
    launch(this, [self]() -> QCoro::Task<> {
        const SecureStorageService almacen;
        std::optional<QString> nombre;
        try {
            nombre = co_await almacen.getDeviceNombre();
        } catch (...) {
            if (self) {
                self->nombreCargado_ = true;
                Q_EMIT self->nombreLeido();
            }
            throw; // logged; the field stays empty
        }
        if (!self || self->terminado_)
            co_return;
        // What the user typed while the read was running wins: if "Mostrador 2" is already there,
        // a stored "Mostrador 1" is dropped.
        if (nombre && self->nombre_->text().isEmpty())
            self->nombre_->setText(*nombre);
        self->nombreCargado_ = true;
        Q_EMIT self->nombreLeido();
    });
}

// Saves the name first and accepts only once that worked, so the caller never gets an opening
// whose name was not stored. A blank name is saved too, but reaches the caller as nullopt.
void AbrirCajaDialog::confirmar()
{
    // A second click while the name is being saved would start another save and another accept().
    if (guardando_)
        return;
    // The first argument admits zero: a register may open with an empty drawer, while a movement
    // passes false and needs more than zero.
    const std::optional<qint64> monto
            = monto_->leerMonto(true, QStringLiteral("El monto inicial no puede ser negativo."));
    if (!monto)
        return;
    const QString nombre = nombre_->text().trimmed();
    guardando_ = true;
    QPointer<AbrirCajaDialog> self(this);
    launch(this, [self, nombre, monto]() -> QCoro::Task<> {
        const SecureStorageService almacen;
        bool guardado = false;
        try {
            co_await almacen.saveDeviceNombre(nombre);
            guardado = true;
        } catch (...) {
        }
        if (!self)
            co_return;
        // Released before the failure is looked at, so that the user can press "Abrir" again after
        // the error.
        self->guardando_ = false;
        if (!guardado) {
            self->nombre_->setError(QStringLiteral("No pudimos guardar el nombre del mostrador. Probá de nuevo."));
            co_return;
        }
        if (self->terminado_)
            co_return;
        self->resultado_ = AperturaCaja {*monto, nombre.isEmpty() ? std::nullopt : std::optional<QString>(nombre)};
        self->accept();
    });
}

QCoro::Task<std::optional<AperturaCaja>> AbrirCajaDialog::pedir(QWidget *parent)
{
    auto *dialogo = new AbrirCajaDialog(dialogos::ventana(parent));
    co_return co_await dialogos::esperar<AbrirCajaDialog, AperturaCaja>(dialogo);
}

// ---- MovimientoDialog

MovimientoDialog::MovimientoDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("movimientoDialog"));
    setWindowTitle(QStringLiteral("Registrar movimiento"));
    setMinimumWidth(kAnchoDialogoCaja);
    auto *columna = new QVBoxLayout(this);
    columna->addWidget(dialogos::titulo(QStringLiteral("Registrar movimiento"), this));

    auto *tipos = new QHBoxLayout;
    tipos->setSpacing(0);
    auto *grupo = new QButtonGroup(this);
    // Exactly one of the two stays checked, which is why confirmar() looks at ingreso_ alone and
    // takes anything else as "retiro".
    grupo->setExclusive(true);
    auto segmento = [&](const QString &texto) {
        auto *b = new QPushButton(texto, this);
        b->setCheckable(true);
        // Otherwise Enter in a field could press this button, since push buttons in a QDialog are
        // auto-default.
        b->setAutoDefault(false);
        b->setProperty("class", "outlined");
        grupo->addButton(b);
        tipos->addWidget(b);
        return b;
    };
    ingreso_ = segmento(QStringLiteral("Ingreso"));
    retiro_ = segmento(QStringLiteral("Retiro"));
    ingreso_->setChecked(true);
    columna->addLayout(tipos);

    monto_ = nuevoCampoMonto(QStringLiteral("Monto"), this);
    columna->addWidget(monto_);
    motivo_ = new CampoConError(QStringLiteral("Motivo (obligatorio)"), QString(), this);
    columna->addWidget(motivo_);
    dialogos::acciones(this, columna, QStringLiteral("Confirmar"), [this]() { confirmar(); });
    setFocusProxy(monto_->editor());
}

// Both fields are checked before returning, so an empty form shows both errors at once. Setting
// nullopt clears the reason's error from an earlier try.
void MovimientoDialog::confirmar()
{
    const std::optional<qint64> monto
            = monto_->leerMonto(false, QStringLiteral("El monto tiene que ser mayor que cero."));
    const QString nota = motivo_->text().trimmed();
    motivo_->setError(nota.isEmpty() ? std::optional<QString>(QStringLiteral("Escribí el motivo."))
                                     : std::nullopt);
    if (!monto || nota.isEmpty())
        return;
    resultado_ = MovimientoCaja {*monto, nota, ingreso_->isChecked() ? QStringLiteral("ingreso")
                                                                     : QStringLiteral("retiro")};
    accept();
}

QCoro::Task<std::optional<MovimientoCaja>> MovimientoDialog::pedir(QWidget *parent)
{
    auto *dialogo = new MovimientoDialog(dialogos::ventana(parent));
    co_return co_await dialogos::esperar<MovimientoDialog, MovimientoCaja>(dialogo);
}

// ---- CerrarCajaDialog

CerrarCajaDialog::CerrarCajaDialog(std::optional<ResumenCierre> resumen, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("cerrarCajaDialog"));
    setWindowTitle(QStringLiteral("Cerrar caja"));
    setMinimumWidth(kAnchoDialogoCaja);
    auto *columna = new QVBoxLayout(this);
    columna->addWidget(dialogos::titulo(QStringLiteral("Cerrar caja"), this));
    esperado_ = grisCajaDialogo(
            resumen ? QStringLiteral("Efectivo esperado: ") + dinero(resumen->totalEfectivo)
                    : QStringLiteral("Sin conexión: el total esperado se calcula al sincronizar."),
            this);
    esperado_->setObjectName(QStringLiteral("cerrarCajaEsperado"));
    columna->addWidget(esperado_);
    // Amounts are in cents, so one cent is enough to show the line. With zero or without a summary
    // the label is not created and cuentaCorriente() returns null.
    if (resumen && resumen->totalCuentaCorriente >= 1) {
        cuentaCorriente_ = grisCajaDialogo(QStringLiteral("A cuenta corriente: ")
                                                   + dinero(resumen->totalCuentaCorriente)
                                                   + QStringLiteral(" (no está en el cajón)"),
                                           this);
        cuentaCorriente_->setObjectName(QStringLiteral("cerrarCajaCuentaCorriente"));
        columna->addWidget(cuentaCorriente_);
    }
    monto_ = nuevoCampoMonto(QStringLiteral("Monto final contado"), this);
    columna->addWidget(monto_);
    dialogos::acciones(this, columna, QStringLiteral("Cerrar caja"), [this]() { confirmar(); });
    setFocusProxy(monto_->editor());
}

// Zero is a valid count. The amount is not compared with the expected cash here; the caller gets
// the number as it was counted.
void CerrarCajaDialog::confirmar()
{
    const std::optional<qint64> monto
            = monto_->leerMonto(true, QStringLiteral("El monto contado no puede ser negativo."));
    if (!monto)
        return;
    resultado_ = *monto;
    accept();
}

QCoro::Task<std::optional<qint64>> CerrarCajaDialog::pedir(QWidget *parent, std::optional<ResumenCierre> resumen)
{
    auto *dialogo = new CerrarCajaDialog(resumen, dialogos::ventana(parent));
    co_return co_await dialogos::esperar<CerrarCajaDialog, qint64>(dialogo);
}
