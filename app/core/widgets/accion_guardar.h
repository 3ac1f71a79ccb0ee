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

#include "core/network/validation_errors.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroFwd>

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
    // Where the form shows a failure in place of a transient message: a refusal's general message
    // when no field shows one, any other failure's text (none: std::nullopt).
    AccionGuardar &general(Campo mostrar);

    bool ocupada() const { return ocupada_; }
    // Runs `pasos`; a call while a run is under way is ignored.
    void ejecutar(Pasos pasos);
    // Runs `pasos` and, on success, sets their result as the page's (AppNavigator::setResult) and
    // closes the page; on a failure the page stays, as with ejecutar.
    void ejecutarYCerrar(PasosConResultado pasos);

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
    void elegirBotonDeEnter();
    static bool esCampoDeFormulario(const QWidget *w);
    void correr(PasosConResultado pasos, bool cerrar);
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
    bool ocupada_ = false;
    // The control that held the focus when it went busy: it gets it back at the end.
    QPointer<QWidget> foco_;
    // What Enter in a field presses; none where the page answers Enter itself.
    QPointer<QAbstractButton> botonEnter_;
    bool visto_ = false;
};
