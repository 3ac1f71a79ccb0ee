#pragma once
// The record of one resident: the name and state in the title row, "Editar datos" for a user who
// may change residents, and the tabs: "Ficha" always, the six clinical ones for a user who may see
// the clinical record. The Ficha shows the personal and residence data, the allergy warning, the
// actions on the stay (bed, discharge, readmission), the way to the fees, the family contacts and,
// for a resident whose clinical data the user may see, the diagnoses.
//
// Every change reads the record again (residenteProvider for the id); while it loads, the record
// already shown stays. A change whose reply never came says that it cannot know whether it was done,
// and the record is read again.

#include "core/state/state.h"
#include "core/widgets/app_scaffold.h"
#include "models/quelvara_model.h"
#include "models/user_model.h"

#include <QFrame>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class AccionGuardar;
class QLabel;
class QTabWidget;
class QVBoxLayout;
class VistaAsincrona;
class AvatarResidente;
class BotonIcono;

// A titled card of the Ficha: icon and title above its children; 280 to 420 wide.
class Bloque : public QFrame
{
    Q_OBJECT
public:
    Bloque(const QString &titulo, const QString &icono, const QList<QWidget *> &hijos, QWidget *parent = nullptr);
};

class ResidenteScreen : public AppScaffold
{
    Q_OBJECT
public:
    // The names of the tabs, in order; the first only without the clinical permission.
    static QStringList pestanas(bool clinica);

    explicit ResidenteScreen(const QString &id, QWidget *parent = nullptr);
    ~ResidenteScreen() override;

    const QString &id() const { return id_; }
    VistaAsincrona *vista() const { return vista_; }
    QTabWidget *tabs() const { return tabs_; }
    std::optional<ResidenteModel> residente() const { return residente_; }
    // On a short window the header under the title row goes and its state line joins the title
    // row, so that the tabs keep most of the height.
    bool compacta() const { return compacta_; }

    // The Ficha's actions.
    void cambiarCama();
    void egresar();
    void reingresar();
    void editarContacto(std::optional<ContactoModel> contacto);
    void quitarContacto(const ContactoModel &contacto);
    void agregarDiagnostico();
    void quitarDiagnostico(const DiagnosticoModel &diagnostico);
    void editar();
    void abrirCuenta();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void aplicarAlto();
    void dibujar(const ResidenteModel &r);
    QWidget *ficha(const ResidenteModel &r);
    QWidget *contactos(const ResidenteModel &r);
    QWidget *diagnosticos(const ResidenteModel &r);
    std::optional<UserModel> usuario() const;
    bool puede(const QString &permiso) const;
    // Asks with `pregunta`, then sends `pedido(answer)` on `accion` and reads the record again; no
    // answer sends nothing.
    template<typename R>
    void preguntarYCambiar(AccionGuardar *accion, std::function<QCoro::Task<std::optional<R>>()> pregunta,
                           std::function<QCoro::Task<>(R)> pedido);
    // Asks `titulo` (a delete, naming what goes) and sends `pedido` only when confirmed.
    void quitarTrasPreguntar(const QString &titulo, const QString &texto, std::function<QCoro::Task<>()> pedido);
    void releer();

    QString id_;
    std::optional<ResidenteModel> residente_;
    VistaAsincrona *vista_;
    QTabWidget *tabs_;
    QWidget *encabezado_;
    QLabel *nombre_;
    QLabel *estado_;
    QLabel *estadoBarra_;
    bool compacta_ = false;
    QVBoxLayout *avatarHueco_;
    BotonIcono *editar_;
    AccionGuardar *cambio_;
    AccionGuardar *egreso_;
    AccionGuardar *reingreso_;
};
