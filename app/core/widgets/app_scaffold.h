#pragma once
// The frame of every section screen and of a few other pages: the application's top bar, a purple
// title row with "Volver", the page's content centred at most 1400 wide, and on wide windows (more
// than 900) the navigation sidebar at the left. A screen either derives from it or shows one.
//
// A page that can be reloaded calls setRefresco(): the title row then ends with a refresh button,
// and F5 does the same while the page is shown (the desktop's pull to refresh).
//
// The top bar is the program's (core/navigation/paginas.h): it shows the signed-in user and signs
// out without a question. Once nobody is signed in (and the session is not loading) the login
// screen becomes the only page (the program's guardarSesion).
//
// The keyboard: a page opens with it on its first field or list (its first control when it has
// neither; the page itself while its content is being read, until it comes), never in the top bar
// or the sidebar; Esc leaves a page opened over another, as "Volver" does. When it shows, its
// controls are named for a screen reader where they have no name of their own (nombrarControles).

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

enum class AppSection;
class AppSidebar;
class BotonRefrescar;
class QFrame;
class QHBoxLayout;
class QLabel;

class QPushButton;

// The page's floating primary button ("Nuevo residente"): the primary look, its icon in the
// button's white text colour. Without a text it is a round icon button, and `nombreAccesible` is its
// tooltip and accessible name.
QPushButton *botonFlotantePrimario(const QString &texto, const QString &icono, const QString &nombre,
                                   int ladoIcono = 20, const QString &nombreAccesible = {});

struct OpcionesScaffold
{
    // The section the page belongs to (the sidebar's highlight); none on pages that are not a
    // section's own screen.
    std::optional<AppSection> seccion;
    // Extra controls at the end of the title row.
    QList<QWidget *> acciones;
    // Floats over the page's bottom right corner.
    QWidget *botonFlotante = nullptr;
    // On a narrow window, hide the top bar while an on-screen keyboard is open.
    bool teclado = false;
};

class AppScaffold : public QWidget
{
    Q_OBJECT
public:
    using Opciones = OpcionesScaffold;
    static constexpr int kAnchoMaximo = 1400;

    AppScaffold(const QString &titulo, QWidget *cuerpo, Opciones opciones = {}, QWidget *parent = nullptr);
    ~AppScaffold() override;

    // Adds the refresh button and F5; `accion` runs until the reload has ended.
    void setRefresco(std::function<QCoro::Task<>()> accion);

    QString titulo() const;
    std::optional<AppSection> seccion() const { return opciones_.seccion; }
    QWidget *cuerpo() const { return cuerpo_; }
    // The program's top bar; none when the program gave none.
    QWidget *barraSuperior() const { return barra_; }
    AppSidebar *sidebar() const { return sidebar_; }
    BotonRefrescar *botonRefrescar() const { return refrescar_; }
    // Whether the window is wide now (more than 900).
    bool ancho() const { return ancho_; }

    // "Volver": closes the current page; on the only page a new home takes its place, so the
    // window is never left empty.
    void volver();

    // A read view of the page tells it that its content has come: a page that opened holding the
    // keyboard while it was read puts it on the content's first field or list (or first control).
    void contenidoListo(QWidget *contenido);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void enfocarAlAbrir();
    void aplicarAncho();
    void colocarBotonFlotante();

    Opciones opciones_;
    QWidget *cuerpo_;
    QWidget *barra_;
    AppSidebar *sidebar_;
    QFrame *filaTitulo_;
    QHBoxLayout *filaTituloLayout_;
    QLabel *titulo_;
    BotonRefrescar *refrescar_ = nullptr;
    bool ancho_ = false;
    bool enfocado_ = false;
    bool esperaContenido_ = false;
    struct Sesion;
    std::unique_ptr<Sesion> sesion_;
};
