#pragma once
// The page shown once somebody is signed in: who it is, for which business, and "Cerrar sesión".
// Signing out leads back to the login as the only page.

#include "controllers/auth_controller.h"
#include "core/state/state.h"

#include <QPointer>
#include <QWidget>

class QLabel;

class HomeScreen : public QWidget
{
    Q_OBJECT
public:
    explicit HomeScreen(QWidget *parent = nullptr);

    QString shownUser() const;

private:
    void onSessionState(const AuthState &state);

    QPointer<state::Container> container_;
    QLabel *user_;
    bool left_ = false;
    state::Watch sessionWatch_;
};
