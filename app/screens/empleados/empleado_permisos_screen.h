#pragma once
// "Permisos de <name>": the permissions a business grants, in four groups, one tick each, for a user
// who is not an administrator. The chosen slugs keep their order (a slug ticked here goes to the
// end), and slugs this page does not list stay where they were. A refused save keeps the ticks.

#include "core/widgets/app_scaffold.h"
#include "models/empleado_model.h"

#include <QList>
#include <QStringList>

class AccionGuardar;
class QCheckBox;
class QPushButton;

class EmpleadoPermisosScreen : public AppScaffold
{
    Q_OBJECT
public:
    struct Permiso
    {
        QString slug;
        QString etiqueta;
    };
    struct Grupo
    {
        QString titulo;
        QList<Permiso> permisos;
    };
    // The catalogue, in the order shown.
    static const QList<Grupo> &catalogo();

    explicit EmpleadoPermisosScreen(EmpleadoModel empleado, QWidget *parent = nullptr);
    ~EmpleadoPermisosScreen() override;

    const QStringList &elegidos() const { return elegidos_; }
    QCheckBox *casilla(const QString &slug) const;
    QPushButton *boton() const { return boton_; }

    void guardar();

private:
    void marcar(const QString &slug, bool elegido);
    void setGuardando(bool guardando);

    EmpleadoModel empleado_;
    QStringList elegidos_; // an insertion-ordered set
    QList<QCheckBox *> casillas_;
    QPushButton *boton_;
    AccionGuardar *accionGuardar_ = nullptr;
};
