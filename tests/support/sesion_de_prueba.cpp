/*
 * Puts a hand-made session into a container and later changes it, keeping the session state and
 * its identity in step by taking both from one user.
 */
#include "sesion_de_prueba.h"

namespace testkit {

void sesionDePrueba(state::Container &contenedor, std::optional<UserModel> usuario)
{
    // The identity is taken first because the next line moves the user away.
    contenedor.overrideWith(state::override(state::sessionIdentity, AuthController::identidadDeSesion(usuario)));
    contenedor.overrideWith(state::override(authStateHolderProvider, AuthState::data(std::move(usuario))));
    contenedor.overrideWith(state::override(
            authControllerProvider, [](state::Ref &ref) { return ref.watch(authStateHolderProvider); }));
}

void cambiarSesion(state::Container &contenedor, AuthState estado)
{
    // A state without a value counts as signed out, and is read here before the batch moves it.
    const QString identidad = AuthController::identidadDeSesion(estado.valueOr(std::nullopt));
    contenedor.batch([&]() {
        contenedor.set(state::sessionIdentity, identidad);
        contenedor.set(authStateHolderProvider, std::move(estado));
    });
}

UserModel usuarioDePrueba(QStringList permisos, QStringList roles)
{
    UserModel u;
    u.id = QStringLiteral("7");
    u.name = QStringLiteral("Ana Pérez");
    u.email = QStringLiteral("ana@quelvara.com.ar");
    u.nombreComercio = QStringLiteral("Residencia Demo");
    u.permissions = std::move(permisos);
    u.roles = std::move(roles);
    return u;
}

} // namespace testkit
