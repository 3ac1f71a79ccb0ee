#pragma once
// The contract screen the contract gate lays over the application: the administrator ticks the box
// and accepts the pending version, or signs out.

#include <QWidget>

class AccionGuardar;
class ContratoCheckbox;
class PrimaryButton;
class QPushButton;

class ContratoScreen : public QWidget
{
    Q_OBJECT
public:
    static QString mensajeFallo()
    {
        return QStringLiteral("No pudimos guardar tu aceptación. Revisá tu conexión y probá de nuevo.");
    }
    static QString mensajeSinAceptar()
    {
        return QStringLiteral("Tenés que aceptar el contrato para continuar.");
    }
    // An acceptance whose reply never came: the user is read again, and the gate lifts if it went.
    static QString mensajeSinRespuesta()
    {
        return QStringLiteral("No hubo respuesta: no sabemos si se guardó tu aceptación. Si sigue pendiente, probá de nuevo.");
    }

    // `version`: the pending contract version, sent when it is accepted.
    explicit ContratoScreen(const QString &version, QWidget *parent = nullptr);

    const QString &version() const { return version_; }
    bool aceptado() const { return aceptado_; }
    bool enviando() const { return enviando_; }

    ContratoCheckbox *checkbox() const { return checkbox_; }
    PrimaryButton *aceptarButton() const { return aceptar_; }
    QPushButton *cerrarSesionButton() const { return cerrarSesion_; }

private:
    void aceptar();
    void cerrarSesion();
    void setEnviando(bool enviando);

    QString version_;
    bool aceptado_ = false;
    bool enviando_ = false;
    ContratoCheckbox *checkbox_;
    PrimaryButton *aceptar_;
    QPushButton *cerrarSesion_;
    AccionGuardar *guardar_;
};
