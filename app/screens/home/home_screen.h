#pragma once
// The home: the top bar, the day summary and a grid of access tiles, one per section the user may
// open (the new sale aside while the sidebar or the main button leads to it); on wide windows (more
// than 900) the sidebar stands at its left. The home guards the session: once no user is signed in
// (and the session is not loading), the login screen takes its place.
//
// The keyboard: the home opens on the first thing of its content, and Tab goes through the page in
// reading order (the top bar, the sidebar, the summary, the tiles) however its parts were remade.

#include "core/app_sections.h"
#include "core/state/state.h"
#include "models/user_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppSidebar;
class BotonRefrescar;
class ColumnaCentrada;
class GrillaAccesos;
class HomeTopBar;
class QScrollArea;
class ResumenDelDia;

class HomeScreen : public QWidget
{
    Q_OBJECT
public:
    explicit HomeScreen(QWidget *parent = nullptr);
    ~HomeScreen() override;

    // Re-reads what the home shows: the notices and the sales figures are read again and the cash register is refreshed;
    // ends when the cash register is.
    QCoro::Task<> refrescar();

    HomeTopBar *barraSuperior() const { return barra_; }
    AppSidebar *sidebar() const { return sidebar_; }
    ResumenDelDia *resumen() const { return resumen_; }
    GrillaAccesos *grilla() const { return grilla_; }
    BotonRefrescar *botonRefrescar() const { return refrescar_; }
    bool ancho() const { return ancho_; }
    QScrollArea *desplazable() const { return desplazable_; }

    // The tiles for the user: the visible sections in their order, without the new sale while the
    // sidebar shows (`conSidebar`) or the main button opens it.
    static QList<AppSectionEntry> accesosPara(const std::optional<UserModel> &usuario, bool conSidebar);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void aplicarAncho();
    void mostrarUsuario(const std::optional<UserModel> &usuario);
    void ponerAccesos();
    void abrirSeccion(const QString &pantalla);
    void pedirOrden();
    void ordenar();

    QPointer<state::Container> contenedor_;
    HomeTopBar *barra_;
    AppSidebar *sidebar_;
    ColumnaCentrada *pagina_;
    QScrollArea *desplazable_;
    ResumenDelDia *resumen_;
    GrillaAccesos *grilla_;
    BotonRefrescar *refrescar_;
    bool ancho_ = false;
    bool enfocada_ = false;
    bool ordenPendiente_ = false;
    bool accesosHechos_ = false;
    QStringList pantallasAccesos_;
    std::optional<UserModel> usuario_;
    state::Watch sesion_;
    state::Subscription guardia_;
};
