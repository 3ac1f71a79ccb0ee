#pragma once
// The "Equipo" tab of the staff section: the staff members as cards in a grid (three columns
// where the width allows).
// Administrators choose between the active and the dismissed staff, see each member's seniority,
// salary and leaving date, open a member's form by clicking the card and add members with the
// floating "Sumar persona"; other users see the active members' names, positions and phones. Every
// card of a member with a phone has the WhatsApp button as its action.

#include "core/state/state.h"
#include "core/widgets/modelo_lista.h"
#include "models/personal_model.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class VistaAsincrona;
class VistaLista;

class Equipo : public QWidget
{
    Q_OBJECT
public:
    // One staff member as a card: initials (grey for a dismissed member), the name, the position
    // and, for administrators, the seniority and salary lines and the leaving date as a red chip; a
    // member with a phone has the WhatsApp button as the card's action. Administrators' cards lead
    // to the member's form.
    static DatosTarjeta tarjeta(const PersonalModel &persona, bool admin);

    explicit Equipo(bool admin, QWidget *parent = nullptr);
    ~Equipo() override;

    bool admin() const { return admin_; }
    bool bajas() const { return bajas_; }
    void setBajas(bool bajas);
    QPushButton *activos() const { return activos_; }
    QPushButton *dadosDeBaja() const { return dadosDeBaja_; }
    QPushButton *sumar() const { return sumar_; }
    VistaAsincrona *vista() const { return vista_; }
    VistaLista *lista() const { return lista_; }
    const ModeloLista<PersonalModel> *personas() const { return personas_; }

    // Opens the staff form for the member (none: a new one); when it comes back saved, reads the
    // staff lists and the roster again.
    void abrir(std::optional<PersonalModel> persona);
    // Opens a WhatsApp chat with the member's phone.
    static void whatsapp(const PersonalModel &persona);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void mirar();
    void colocarBoton();

    bool admin_;
    bool bajas_ = false;
    QPushButton *activos_ = nullptr;
    QPushButton *dadosDeBaja_ = nullptr;
    QPushButton *sumar_ = nullptr;
    ModeloLista<PersonalModel> *personas_;
    VistaLista *lista_;
    VistaAsincrona *vista_;
};
