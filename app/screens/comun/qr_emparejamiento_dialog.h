#pragma once
// The frame of the phone-pairing dialogs: starts a pairing (the stored POS session re-validated, or
// a new one created), shows the QR code of a new session or the "already paired" view, connects a
// realtime client of its own to the session's channel and hands each scanned code to the subclass.
// Closing the dialog disconnects the client; the stored pairing stays for the next opening.
//
// What it shows, first match wins: the start's error in red; a spinner while starting; the green
// phone with its text (and, for dialogs that wait for one code, a spinner) and "Usar otro celular";
// else the QR code of "tandel-pos:" and the token, between its two texts. Subclasses add below the
// last two views (agregarDebajo). A code too long or with control characters never reaches them as
// a code (codigoRechazado).

#include "core/realtime/reverb_client.h"
#include "services/secure_storage_service.h"

#include "core/widgets/dialogo.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class QVBoxLayout;
class SesionesPosRepository;

namespace state {
class Container;
}

class QrEmparejamientoDialog : public MarcoDialogo
{
    Q_OBJECT
public:
    struct Textos
    {
        QString titulo;
        QString yaEmparejado; // under the green phone
        QString pieQr; // grey, under the QR code
        QString prefijoError; // before the failure's text
        QString accion; // the one button, which closes the dialog
        bool esperaEnEmparejado = false; // a spinner under the paired view's text
    };

    ~QrEmparejamientoDialog() override;

    // The longest code a phone may send; barcodes and QR codes of articles are far shorter.
    static constexpr qsizetype kMaxLargoCodigo = 128;
    // A code is handed on only when it has 1 to kMaxLargoCodigo characters and no control or format
    // character among them; any other goes to codigoRechazado().
    static bool codigoAceptable(const QString &codigo);

    std::optional<QString> pairingToken() const { return pairingToken_; }
    bool yaEmparejado() const { return yaEmparejado_; }
    std::optional<QString> errorInicio() const { return errorInicio_; }

    void done(int result) override;

protected:
    QrEmparejamientoDialog(Textos textos, state::Container &container, QWidget *parent);

    // Called from the event loop with each code the phone sends, while the dialog is open.
    virtual void codigoEscaneado(const QString &codigo) = 0;
    // Called instead with a code that is not acceptable (codigoAceptable).
    virtual void codigoRechazado(const QString &) { }
    // Adds what goes under the paired and QR views.
    virtual void agregarDebajo(QVBoxLayout *) { }
    // Clears the subclass's own state before a new start ("Usar otro celular").
    virtual void limpiar() { }

    // Runs the start; a later start or closing makes an earlier one's results ignored.
    void iniciar();
    void usarOtroCelular();
    void redibujar();
    // Open: not closed yet.
    bool abierto() const { return !cerrado_; }

private:
    std::shared_ptr<SesionesPosRepository> repositorio();

    Textos textos_;
    state::Container *container_;
    std::shared_ptr<SesionesPosRepository> repo_;
    SecureStorageService storage_;
    ReverbClient *reverb_;
    QVBoxLayout *contenido_;

    std::optional<QString> pairingToken_;
    bool yaEmparejado_ = false;
    std::optional<QString> errorInicio_;
    int generacion_ = 0;
    bool cerrado_ = false;
    bool cambiandoCelular_ = false; // "Usar otro celular" under way: the button waits
};
