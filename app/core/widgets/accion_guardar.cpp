#include "core/widgets/accion_guardar.h"

#include "core/async.h"
#include "core/navigation/app_navigator.h"
#include "core/platform/app_services.h"
#include "core/widgets/abrir_direccion.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QMetaMethod>
#include <QScrollArea>

#include <algorithm>
#include <iterator>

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
    // Enter in the page's fields presses the save (eventFilter).
    if (pagina_)
        pagina_->installEventFilter(this);
}

bool AccionGuardar::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto != pagina_)
        return QObject::eventFilter(objeto, evento);
    if (evento->type() == QEvent::Show && !visto_) {
        visto_ = true;
        elegirBotonDeEnter();
        return false;
    }
    if (evento->type() != QEvent::KeyPress || !botonEnter_)
        return false;
    // A key a field let go of reaches the page: Enter there is the form's default action.
    const auto *tecla = static_cast<QKeyEvent *>(evento);
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    if (!enter || (tecla->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || tecla->isAutoRepeat())
        return false;
    QWidget *foco = pagina_->focusWidget();
    if (!foco || !pagina_->isAncestorOf(foco) || !esCampoDeFormulario(foco))
        return false;
    if (botonEnter_->isEnabled() && botonEnter_->isVisible())
        botonEnter_->click();
    return true;
}

void AccionGuardar::elegirBotonDeEnter()
{
    // The save button: the controls' primary button, else the first of them.
    QAbstractButton *boton = controles_.isEmpty() ? nullptr : qobject_cast<QAbstractButton *>(controles_.first().data());
    for (const QPointer<QWidget> &c : std::as_const(controles_)) {
        if (auto *primario = qobject_cast<PrimaryButton *>(c.data())) {
            boton = primario;
            break;
        }
    }
    // Only on the frame's pages with this one save: the sign-in screens answer Enter on their own.
    if (!boton || !pagina_->inherits("AppScaffold")
        || pagina_->findChildren<AccionGuardar *>(Qt::FindDirectChildrenOnly).size() != 1)
        return;
    botonEnter_ = boton;
}

namespace {

// Whether a line field does something of its own on Enter (its returnPressed is connected: a code
// looked up when a scanner types it and Enter): then Enter is the field's, not the form's.
struct LineaConEnter : QLineEdit
{
    static bool tieneEnterPropio(const QLineEdit *linea)
    {
        const auto conectada = &LineaConEnter::isSignalConnected;
        return (linea->*conectada)(QMetaMethod::fromSignal(&QLineEdit::returnPressed));
    }
};

} // namespace

bool AccionGuardar::esCampoDeFormulario(const QWidget *w)
{
    // A line of text, a number, a choice or a box to tick; not a text of several lines (Enter is a new
    // line there), a list (Enter opens its row), a button (Enter presses that button) or a line that
    // answers Enter itself.
    if (const auto *linea = qobject_cast<const QLineEdit *>(w))
        return !linea->isReadOnly() && !LineaConEnter::tieneEnterPropio(linea);
    return qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w)
            || qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w);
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

AccionGuardar &AccionGuardar::campo(const QString &clave, Campo mostrar, QWidget *control)
{
    campos_.insert(clave, std::move(mostrar));
    if (control) {
        controlDe_.insert(clave, control);
        // The control's own change signal, whichever kind of control it is.
        static const char *const kCambios[] = {"textChanged(QString)", "textChanged()", "currentIndexChanged(int)",
                                               "dateChanged(QDate)", "valueChanged(int)", "valueChanged(double)",
                                               "toggled(bool)", "valorCambiado()"};
        // A compound field without a signal of its own changes through its editor, its focus proxy.
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("campoCambiado()"));
        for (QWidget *emisor = control; emisor; emisor = emisor->focusProxy()) {
            const QMetaObject *mo = emisor->metaObject();
            const auto firma = std::find_if(std::begin(kCambios), std::end(kCambios),
                                            [mo](const char *f) { return mo->indexOfSignal(f) >= 0; });
            if (firma != std::end(kCambios)) {
                claveDe_.insert(emisor, clave);
                connect(emisor, mo->method(mo->indexOfSignal(*firma)), this, slot);
                connect(emisor, &QObject::destroyed, this, [this](QObject *o) { claveDe_.remove(o); });
                break;
            }
            if (emisor->focusProxy() == emisor)
                break;
        }
    }
    return *this;
}

AccionGuardar &AccionGuardar::sinRespuesta(std::function<void()> releer, const QString &texto)
{
    releer_ = std::move(releer);
    textoSinRespuesta_ = texto;
    return *this;
}

AccionGuardar &AccionGuardar::general(Campo mostrar)
{
    general_ = std::move(mostrar);
    return *this;
}

void AccionGuardar::campoCambiado()
{
    const auto it = claveDe_.constFind(sender());
    if (it == claveDe_.cend())
        return;
    if (const Campo &mostrar = campos_.value(*it))
        mostrar(std::nullopt);
}

void AccionGuardar::enfocarPrimero(const QStringList &conMensaje)
{
    QWidget *primero = nullptr;
    QPoint donde;
    for (const QString &clave : conMensaje) {
        QWidget *c = controlDe_.value(clave);
        if (!c || !c->isVisible() || !pagina_)
            continue;
        const QPoint p = c->mapTo(pagina_->window(), QPoint(0, 0));
        if (!primero || p.y() < donde.y() || (p.y() == donde.y() && p.x() < donde.x())) {
            primero = c;
            donde = p;
        }
    }
    if (!primero)
        return;
    for (QWidget *w = primero->parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            area->ensureWidgetVisible(primero, 16, 48);
            break;
        }
    }
    // The busy control lets the focus go too: nothing gives it back over the field.
    foco_.clear();
    primero->setFocus(Qt::OtherFocusReason);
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
    correr(
            [pasos = std::move(pasos)]() -> QCoro::Task<QVariant> {
                co_await pasos();
                co_return QVariant();
            },
            false);
}

void AccionGuardar::ejecutarYCerrar(PasosConResultado pasos)
{
    correr(std::move(pasos), true);
}

void AccionGuardar::ejecutar(PasosConResultado pasos, Luego luego)
{
    correr(std::move(pasos), false, std::move(luego));
}

void AccionGuardar::lanzarPregunta(QCoro::Task<> tarea)
{
    launch(this, [tarea = std::move(tarea)]() mutable -> QCoro::Task<> { co_await std::move(tarea); });
}

namespace {

// Whether `error` is a request that got no reply at all: what it asked may have been done.
bool quedoSinRespuesta(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const RequestError &e) {
        return !e.hasReply();
    } catch (...) { }
    return false;
}

} // namespace

void AccionGuardar::correr(PasosConResultado pasos, bool cerrar, Luego luego)
{
    if (ocupada_ || !viva())
        return;
    limpiarCampos();
    setOcupada(true);
    QPointer<AccionGuardar> self(this);
    launch(this, [self, cerrar, pasos = std::move(pasos), luego = std::move(luego),
                  releer = releer_]() -> QCoro::Task<> {
        std::exception_ptr error;
        QVariant resultado;
        try {
            resultado = co_await pasos();
        } catch (...) {
            error = std::current_exception();
        }
        const bool sinRespuesta = releer && quedoSinRespuesta(error);
        // Unknown: read the record again, whether the page is still there or not.
        if (sinRespuesta)
            releer();
        // The action is a child of its page: gone with it, or still there for a page that left.
        if (!self || !self->viva())
            co_return;
        if (sinRespuesta && self->general_)
            self->general_(self->textoSinRespuesta_);
        else if (sinRespuesta)
            SnackBar::showMessage(self->pagina_, self->textoSinRespuesta_);
        else if (error)
            self->mostrarFallo(error);
        else
            self->mostrarExito();
        self->setOcupada(false);
        Q_EMIT self->terminada(!error);
        if (!error && luego && self && self->viva())
            luego(resultado);
        if (!error && cerrar && self && self->viva()) {
            QWidget *pagina = self->pagina_;
            AppNavigator::setResult(pagina, resultado);
            if (AppNavigator *nav = AppNavigator::of(pagina))
                nav->removePage(pagina);
        }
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
    const bool enCampos = mostrarCampos(errores);
    if (general_)
        general_(enCampos ? std::nullopt : std::optional<QString>(texto_(error)));
    else
        SnackBar::showMessage(pagina_, texto_(error));
}

void AccionGuardar::mostrarErrores(const ValidationErrors &errores, bool aviso)
{
    if (!viva())
        return;
    const bool enCampos = mostrarCampos(errores);
    if (general_)
        general_(enCampos ? std::nullopt : std::optional<QString>(errores.message()));
    else if (aviso)
        SnackBar::showMessage(pagina_, errores.message());
}

bool AccionGuardar::mostrarCampos(const ValidationErrors &errores)
{
    QStringList conMensaje;
    for (auto it = campos_.cbegin(); it != campos_.cend(); ++it) {
        const std::optional<QString> m = errores.forField(it.key());
        it.value()(m);
        if (m)
            conMensaje.append(it.key());
    }
    enfocarPrimero(conMensaje);
    return !conMensaje.isEmpty();
}

void AccionGuardar::limpiarCampos()
{
    for (auto it = campos_.cbegin(); it != campos_.cend(); ++it)
        it.value()(std::nullopt);
    if (general_)
        general_(std::nullopt);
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
