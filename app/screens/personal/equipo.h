#pragma once
// The "Equipo" tab of the staff section: the staff members as cards, 360 wide, flowing in rows.
// Administrators choose between the active and the dismissed staff, see each member's seniority,
// salary and leaving date, open a member's form by clicking the card and add members with the
// floating "Sumar persona"; other users see the active members' names, positions and phones. Every
// card of a member with a phone has the WhatsApp button.

#include "core/state/state.h"
#include "models/personal_model.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AvatarResidente;
class Flujo;
class QLabel;
class QPushButton;
class QToolButton;
class VistaAsincrona;

class Equipo : public QWidget
{
    Q_OBJECT
public:
    // One staff member's card. `alTocar` is the click action (none: the card does nothing).
    class Tarjeta : public QFrame
    {
    public:
        static constexpr int kAncho = 360;

        Tarjeta(const PersonalModel &persona, bool admin, std::function<void()> alTocar, QWidget *parent = nullptr);

        const PersonalModel &persona() const { return persona_; }
        AvatarResidente *avatar() const { return avatar_; }
        // The grey lines under the position, as shown ("Antigüedad: 2 años", "Sueldo: $ 450.000", ...).
        QStringList lineas() const;
        QToolButton *whatsapp() const { return whatsapp_; }
        bool tocable() const { return bool(alTocar_); }

    protected:
        void mouseReleaseEvent(QMouseEvent *event) override;
        void keyPressEvent(QKeyEvent *event) override;

    private:
        PersonalModel persona_;
        std::function<void()> alTocar_;
        AvatarResidente *avatar_;
        QList<QLabel *> lineas_;
        QToolButton *whatsapp_ = nullptr;
    };

    explicit Equipo(bool admin, QWidget *parent = nullptr);
    ~Equipo() override;

    bool admin() const { return admin_; }
    bool bajas() const { return bajas_; }
    void setBajas(bool bajas);
    QPushButton *activos() const { return activos_; }
    QPushButton *dadosDeBaja() const { return dadosDeBaja_; }
    QPushButton *sumar() const { return sumar_; }
    VistaAsincrona *vista() const { return vista_; }
    QList<Tarjeta *> tarjetas() const;
    QLabel *vacio() const { return vacio_; }

    // Opens the staff form for the member (none: a new one); when it comes back saved, reads the
    // staff lists and the roster again.
    void _abrir(std::optional<PersonalModel> persona);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void mirar();
    void dibujar(const QList<PersonalModel> &lista);
    void colocarBoton();

    bool admin_;
    bool bajas_ = false;
    QPushButton *activos_ = nullptr;
    QPushButton *dadosDeBaja_ = nullptr;
    QPushButton *sumar_ = nullptr;
    QWidget *tarjetasCaja_;
    Flujo *flujo_;
    QLabel *vacio_;
    QWidget *contenido_;
    VistaAsincrona *vista_;
    QWidget *hueco_;
};
