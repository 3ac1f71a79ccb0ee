#pragma once
// What the frame opens and shows that belongs to the program: the pages it opens by screen name
// (the sidebar's sections, "Inicio", the login screen once the session ends), the top bar over
// every framed page, and the session the frame follows (the sidebar's entries, the page that gives
// way to the login screen). The program gives them once when the application starts
// (screens/pantallas.cpp); the kit itself knows no screen and no user.

#include "core/app_sections.h"
#include "core/state/watch.h"

#include <functional>
#include <optional>

class QObject;
class QString;
class QWidget;

struct Paginas
{
    using AlCambiarAcceso = std::function<void(const std::optional<AccesoSecciones> &acceso)>;

    // A new page for the screen `nombre` ("HomeScreen", "LoginScreen", a section's screen, ...).
    std::function<QWidget *(const QString &nombre)> crear;
    // A new top bar for a framed page.
    std::function<QWidget *()> barraSuperior;
    // Calls `alCambiar` at once with the signed-in user's access to the sections (none without a
    // user) and then on every change, while `dueno` lives and the watch is kept.
    std::function<state::Watch(QObject *dueno, state::Container &contenedor, AlCambiarAcceso alCambiar)>
            seguirAcceso;
    // While the subscription lives: once nobody is signed in, the login screen becomes the only
    // page of the navigator that shows `pagina`.
    std::function<state::Subscription(QWidget *pagina, state::Container &contenedor)> guardarSesion;
};

void setPaginas(Paginas paginas);

// A new page for the screen `nombre` from the program's table; nullptr when none was given.
QWidget *nuevaPagina(const QString &nombre);
// A new top bar for a framed page; nullptr when none was given.
QWidget *nuevaBarraSuperior();
// The program's seguirAcceso; without one `alCambiar` hears no user once, and no watch is made.
[[nodiscard]] state::Watch seguirAcceso(QObject *dueno, state::Container &contenedor,
                                        Paginas::AlCambiarAcceso alCambiar);
// The program's guardarSesion; without one nothing guards the page.
[[nodiscard]] state::Subscription guardarSesion(QWidget *pagina, state::Container &contenedor);
