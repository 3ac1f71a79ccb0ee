#pragma once
// The staff section ("Personal"): the tabs "Turnos" (the week's roster), "Equipo" (the staff) and,
// for administrators only, "Nómina" (the payroll). The administrator flag follows the signed-in
// user: the payroll tab comes and goes as soon as the user changes, and the roster and the team are
// built again for the new flag. The title row's refresh (and F5) reads the shown tab again.

#include "core/state/state.h"
#include "core/widgets/app_scaffold.h"


class Equipo;
class GrillaTurnos;
class Nomina;
class QTabWidget;

class PersonalScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit PersonalScreen(QWidget *parent = nullptr);
    ~PersonalScreen() override;

    bool admin() const { return admin_; }
    QTabWidget *pestanas() const { return pestanas_; }
    GrillaTurnos *grilla() const { return grilla_; }
    Equipo *equipo() const { return equipo_; }
    Nomina *nomina() const { return nomina_; }

private:
    void armar(bool admin);
    QCoro::Task<> refrescar();

    bool admin_ = false;
    bool armado_ = false;
    QTabWidget *pestanas_;
    GrillaTurnos *grilla_ = nullptr;
    Equipo *equipo_ = nullptr;
    Nomina *nomina_ = nullptr;
    state::Watch usuario_;
};
