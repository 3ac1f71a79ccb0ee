#pragma once
// The dark bar at the top of the home and of every section frame: the maker's brand mark, the
// business's name and logo, the Argentina clock, the sync status, the bell, the user and the
// sign-out button. Wide windows (more than 900) get one row; narrow ones three.

#include "models/user_model.h"

#include <QFrame>

#include <functional>
#include <memory>
#include <optional>

namespace state {
class Container;
class Watch;
} // namespace state

class HomeTopBar : public QFrame
{
    Q_OBJECT
public:
    // `cerrarSesion` runs when the sign-out button is pressed, without a question.
    HomeTopBar(const std::optional<UserModel> &usuario, std::function<void()> cerrarSesion,
               QWidget *parent = nullptr);
    ~HomeTopBar() override;

    // From now on shows the user signed in in `contenedor` and signs out there.
    void seguirSesion(state::Container &contenedor);

    void setUsuario(const std::optional<UserModel> &usuario);
    const std::optional<UserModel> &usuario() const { return usuario_; }
    void setCerrarSesion(std::function<void()> cerrarSesion);

    // Whether the one-row desktop arrangement is shown.
    bool escritorio() const { return escritorio_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void revisarAncho();
    void construir();
    QWidget *escritorioLayout();
    QWidget *movilLayout();
    QWidget *botonSalir();

    std::optional<UserModel> usuario_;
    std::function<void()> cerrarSesion_;
    bool escritorio_ = false;
    QWidget *contenido_ = nullptr;
    std::unique_ptr<state::Watch> sesion_;
};
