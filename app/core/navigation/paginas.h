#pragma once
// What the frame opens and shows that belongs to the program: the pages it opens by screen name
// (the sidebar's sections, "Inicio", the login screen once the session ends) and the top bar over
// every framed page. The program gives them once when the application starts (screens/pantallas.cpp);
// the kit itself knows no screen.

#include <functional>

class QString;
class QWidget;

struct Paginas
{
    // A new page for the screen `nombre` ("HomeScreen", "LoginScreen", a section's screen, ...).
    std::function<QWidget *(const QString &nombre)> crear;
    // A new top bar for a framed page.
    std::function<QWidget *()> barraSuperior;
};

void setPaginas(Paginas paginas);

// A new page for the screen `nombre` from the program's table; nullptr when none was given.
QWidget *nuevaPagina(const QString &nombre);
// A new top bar for a framed page; nullptr when none was given.
QWidget *nuevaBarraSuperior();
