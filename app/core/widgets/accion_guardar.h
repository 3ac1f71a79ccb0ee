#pragma once
// One save of a form, written once for every screen. Given the page, the control that shows the
// busy flag and the awaited steps, a run:
//  - sets the busy flag, and clears the field messages of the previous run;
//  - on success shows the success message (if any) as a transient message;
//  - on failure puts the service's field messages under the form's fields and shows the failure's
//    text (by default: prefix + the service's message for the action's field, else its general
//    message) as a transient message;
//  - clears the busy flag.
// Nothing of this happens once the page has closed (AppNavigator::muestra). A run moves the keyboard
// focus only to show a refusal: the first field with a message (top to bottom) is scrolled into view
// and focused; otherwise a focused control that goes busy keeps the focus for when it is back.
// A field's message clears as soon as that field changes.
//
// A full-page form closes its page on success with ejecutarYCerrar: the page, opened with
// AppNavigator::pushForResult, hands the steps' result to the page that opened it.
//
//     auto *guardar = new AccionGuardar(this, boton);
//     guardar->exito(QStringLiteral("Perfil actualizado"))
//             .fallo(QStringLiteral("No se pudo actualizar: "), QStringLiteral("name"))
//             .campo(QStringLiteral("name"), nombre_);
//     ...
//     guardar->ejecutar([auth, nombre]() -> QCoro::Task<> { co_await auth->actualizarPerfil(nombre); });
//
// A record's action (void, convert, duplicate, a row's change) is the same run, often after a
// question: preguntarYEjecutar awaits the question (a dialog; none: nothing is sent), then runs the
// request with the question's answer, then `luego` with the request's result while the page is
// shown (the next page, a copy of the result). A write whose reply never came may have been done:
// with sinRespuesta such a failure says so and the record is read again, never sent blind twice.
//
//     anular_ = new AccionGuardar(this, [this](bool b) { setOcupada(b); }, {botonAnular});
//     anular_->exito(QStringLiteral("Compra anulada"))
//             .fallo(QStringLiteral("No se pudo anular: "))
//             .sinRespuesta(releerCompra, QStringLiteral("No sabemos si se anuló: ..."));
//     anular_->preguntarYEjecutar<QString>(pedirMotivo, [repo, id](QString motivo) -> QCoro::Task<QVariant> {
//         co_await repo->anular(id, motivo);
//         co_return QVariant();
//     });

#include "core/network/validation_errors.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

class PrimaryButton;
class QAbstractButton;

class AccionGuardar : public QObject
{
    Q_OBJECT
public:
    using Pasos = std::function<QCoro::Task<void>()>;
    using PasosConResultado = std::function<QCoro::Task<QVariant>()>;
    using Ocupado = std::function<void(bool)>;
    using Texto = std::function<QString(const std::exception_ptr &)>;
    using Campo = std::function<void(const std::optional<QString> &)>;
    using Luego = std::function<void(const QVariant &)>;

    // A save whose busy flag is `boton`'s (which may be null: no busy control).
    AccionGuardar(QWidget *pagina, PrimaryButton *boton);
    // A save whose busy flag `ocupado` shows; `controles` are the controls that flag disables.
    AccionGuardar(QWidget *pagina, Ocupado ocupado, QList<QWidget *> controles);
    ~AccionGuardar() override;

    // The transient message of a success; none when empty (the default).
    AccionGuardar &exito(const QString &mensaje);
    // The failure's text: `prefijo` + textoDeError(failure, `campo`).
    AccionGuardar &fallo(const QString &prefijo, const QString &campo = {});
    // The failure's text, worded by the screen.
    AccionGuardar &fallo(Texto texto);
    // The service's message for `clave` is shown by `mostrar` (none: std::nullopt). `control` is the
    // field's control: focused and scrolled to when it is the first at fault, and its change (text,
    // current item, date) clears the message.
    AccionGuardar &campo(const QString &clave, Campo mostrar, QWidget *control = nullptr);
    // The same for a widget with setErrorText(std::optional<QString>) (a text field, a picker).
    template <typename Widget>
    AccionGuardar &campo(const QString &clave, Widget *widget)
    {
        return campo(
                clave,
                [w = QPointer<Widget>(widget)](const std::optional<QString> &t) {
                    if (w)
                        w->setErrorText(t);
                },
                widget);
    }
    // A failure with no reply from the service (the write may have been done): `releer` reads the
    // record again (also once the page has closed) and `texto` is shown in place of the failure's.
    AccionGuardar &sinRespuesta(std::function<void()> releer, const QString &texto = mensajeSinRespuesta());
    static QString mensajeSinRespuesta()
    {
        return QStringLiteral("No hubo respuesta del servicio: no sabemos si se hizo. Revisalo antes de reintentar.");
    }
    // Where the form shows a failure in place of a transient message: a refusal's general message
    // when no field shows one, any other failure's text (none: std::nullopt).
    AccionGuardar &general(Campo mostrar);

    bool ocupada() const { return ocupada_; }
    // A question of preguntarYEjecutar is open.
    bool preguntando() const { return preguntando_; }
    // Runs `pasos`; a call while a run is under way is ignored.
    void ejecutar(Pasos pasos);
    // Runs `pasos` and, on success, sets their result as the page's (AppNavigator::setResult) and
    // closes the page; on a failure the page stays, as with ejecutar.
    void ejecutarYCerrar(PasosConResultado pasos);
    // Runs `pasos` and, on success, `luego` with their result (after the success message), while
    // the page is still shown.
    void ejecutar(PasosConResultado pasos, Luego luego);
    // Awaits `pregunta` first (not busy meanwhile): no answer sends nothing; else runs
    // `pasos(answer)` as ejecutar(pasos, luego) does. A call while a run or its question is under way
    // is ignored, and so is an answer that comes once the page has closed.
    template<typename R>
    void preguntarYEjecutar(std::function<QCoro::Task<std::optional<R>>()> pregunta,
                            std::function<QCoro::Task<QVariant>(R)> pasos, Luego luego = {})
    {
        if (ocupada_ || preguntando_ || !viva())
            return;
        preguntando_ = true;
        lanzarPregunta(esperarRespuesta<R>(QPointer<AccionGuardar>(this), std::move(pregunta), std::move(pasos),
                                           std::move(luego)));
    }

    // What a run does at its end, for screens whose outcome arrives another way (a session state
    // they watch): the success message, or the failure's field messages and text. Nothing once
    // the page has closed.
    void mostrarExito();
    void mostrarFallo(const std::exception_ptr &error);
    // Shows `errores` as a refusal: every field its message (or none), the first field at fault
    // scrolled to and focused, the general message on the general line when no field shows one, or
    // as a transient message when `aviso` is set and the form has no general line.
    void mostrarErrores(const ValidationErrors &errores, bool aviso = true);
    // Clears every field's message.
    void limpiarCampos();

    // The text of a failure for `campo`: for a failed request, the service's message for that field,
    // else its general message; any other failure its own text.
    static QString textoDeError(const std::exception_ptr &error, const QString &campo);

Q_SIGNALS:
    // A run has ended (only while the page is still shown).
    void terminada(bool exito);

private Q_SLOTS:
    void campoCambiado();

protected:
    // Enter in any field of the form (a line of text, a number, a choice, a box to tick) presses the
    // save button, on a frame's page that has this one save, as Enter in a dialog's field presses its
    // default action. Chosen on the page's first show.
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    // The question, then the run. Its arguments live in its frame until it ends.
    template<typename R>
    static QCoro::Task<> esperarRespuesta(QPointer<AccionGuardar> self,
                                          std::function<QCoro::Task<std::optional<R>>()> pregunta,
                                          std::function<QCoro::Task<QVariant>(R)> pasos, Luego luego)
    {
        std::optional<R> respuesta;
        try {
            QCoro::Task<std::optional<R>> dialogo = pregunta();
            respuesta = co_await std::move(dialogo);
        } catch (...) {
            if (self)
                self->preguntando_ = false;
            throw;
        }
        if (!self)
            co_return;
        self->preguntando_ = false;
        if (!respuesta)
            co_return;
        self->correr([pasos = std::move(pasos), r = std::move(*respuesta)]() { return pasos(r); }, false,
                     std::move(luego));
    }
    // Runs the question's task to its end, its failure logged.
    void lanzarPregunta(QCoro::Task<> tarea);

    void elegirBotonDeEnter();
    static bool esCampoDeFormulario(const QWidget *w);
    void correr(PasosConResultado pasos, bool cerrar, Luego luego = {});
    // Scrolls to and focuses the first control (top to bottom) of the fields in `conMensaje`.
    void enfocarPrimero(const QStringList &conMensaje);
    // Every field its message; true when one has one.
    bool mostrarCampos(const ValidationErrors &errores);
    bool viva() const;
    void setOcupada(bool ocupada);

    QPointer<QWidget> pagina_;
    Ocupado ocupado_;
    QList<QPointer<QWidget>> controles_;
    QString exito_;
    Texto texto_;
    QHash<QString, Campo> campos_;
    QHash<QString, QPointer<QWidget>> controlDe_;
    QHash<const QObject *, QString> claveDe_;
    Campo general_;
    std::function<void()> releer_;
    QString textoSinRespuesta_;
    bool ocupada_ = false;
    bool preguntando_ = false;
    // The control that held the focus when it went busy: it gets it back at the end.
    QPointer<QWidget> foco_;
    // What Enter in a field presses; none where the page answers Enter itself.
    QPointer<QAbstractButton> botonEnter_;
    bool visto_ = false;
};
