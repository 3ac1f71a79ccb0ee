#include "core/widgets/accion_guardar.h"

#include "core/async.h"
#include "core/navigation/app_navigator.h"
#include "core/platform/app_services.h"
#include "core/widgets/abrir_direccion.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"

#include <QApplication>

#include <QCoro/QCoroTask>

AccionGuardar::AccionGuardar(QWidget *pagina, PrimaryButton *boton)
    : AccionGuardar(
              pagina,
              [b = QPointer<PrimaryButton>(boton)](bool ocupado) {
                  if (b)
                      b->setBusy(ocupado);
              },
              boton ? QList<QWidget *> {boton} : QList<QWidget *> {})
{
}

AccionGuardar::AccionGuardar(QWidget *pagina, Ocupado ocupado, QList<QWidget *> controles)
    : QObject(pagina), pagina_(pagina), ocupado_(std::move(ocupado))
{
    for (QWidget *c : controles)
        controles_.append(c);
    texto_ = [](const std::exception_ptr &error) { return textoDeError(error, QString()); };
}

AccionGuardar::~AccionGuardar() = default;

AccionGuardar &AccionGuardar::exito(const QString &mensaje)
{
    exito_ = mensaje;
    return *this;
}

AccionGuardar &AccionGuardar::fallo(const QString &prefijo, const QString &campo)
{
    texto_ = [prefijo, campo](const std::exception_ptr &error) -> QString {
        return prefijo + textoDeError(error, campo);
    };
    return *this;
}

AccionGuardar &AccionGuardar::fallo(Texto texto)
{
    texto_ = std::move(texto);
    return *this;
}

AccionGuardar &AccionGuardar::campo(const QString &clave, Campo mostrar)
{
    campos_.insert(clave, std::move(mostrar));
    return *this;
}

bool AccionGuardar::viva() const
{
    return AppNavigator::muestra(pagina_);
}

void AccionGuardar::setOcupada(bool ocupada)
{
    ocupada_ = ocupada;
    // Qt moves the focus off a control that gets disabled, to the next one in the chain (a text
    // field, whose text it then selects): the focused control lets it go first, so that it goes
    // nowhere, and takes it back when the run ends, unless the user has put it elsewhere meanwhile.
    if (ocupada) {
        QWidget *focused = QApplication::focusWidget();
        for (const QPointer<QWidget> &c : std::as_const(controles_)) {
            if (c && focused && (focused == c || c->isAncestorOf(focused))) {
                foco_ = focused;
                focused->clearFocus();
                break;
            }
        }
    }
    if (ocupado_)
        ocupado_(ocupada);
    if (!ocupada && foco_) {
        QWidget *now = QApplication::focusWidget();
        if ((!now || now == foco_->window()) && foco_->isEnabled())
            foco_->setFocus(Qt::OtherFocusReason);
        foco_.clear();
    }
}

void AccionGuardar::ejecutar(Pasos pasos)
{
    if (ocupada_ || !viva())
        return;
    limpiarCampos();
    setOcupada(true);
    QPointer<AccionGuardar> self(this);
    launch(this, [self, pasos = std::move(pasos)]() -> QCoro::Task<> {
        std::exception_ptr error;
        try {
            co_await pasos();
        } catch (...) {
            error = std::current_exception();
        }
        // The action is a child of its page: gone with it, or still there for a page that left.
        if (!self || !self->viva())
            co_return;
        if (error)
            self->mostrarFallo(error);
        else
            self->mostrarExito();
        self->setOcupada(false);
        Q_EMIT self->terminada(!error);
    });
}

void AccionGuardar::mostrarExito()
{
    if (viva() && !exito_.isEmpty())
        SnackBar::showMessage(pagina_, exito_);
}

void AccionGuardar::mostrarFallo(const std::exception_ptr &error)
{
    if (!viva())
        return;
    ValidationErrors errores;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const appservices::DireccionNoAbierta &e) {
        // The dialog says what happened and offers the address.
        ofrecerDireccion(pagina_, e.url());
        return;
    } catch (const std::exception &e) {
        errores = ValidationErrors::fromException(e);
    } catch (...) { }
    mostrarErrores(errores, false);
    SnackBar::showMessage(pagina_, texto_(error));
}

void AccionGuardar::mostrarErrores(const ValidationErrors &errores, bool aviso)
{
    if (!viva())
        return;
    for (auto it = campos_.cbegin(); it != campos_.cend(); ++it)
        it.value()(errores.forField(it.key()));
    if (aviso)
        SnackBar::showMessage(pagina_, errores.message());
}

void AccionGuardar::limpiarCampos()
{
    for (auto it = campos_.cbegin(); it != campos_.cend(); ++it)
        it.value()(std::nullopt);
}

QString AccionGuardar::textoDeError(const std::exception_ptr &error, const QString &campo)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const RequestError &e) {
        const ValidationErrors errors = ValidationErrors::fromRequestError(e);
        return errors.forField(campo).value_or(errors.message());
    } catch (const AppError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) { }
    return ValidationErrors::mensajeGenerico();
}
