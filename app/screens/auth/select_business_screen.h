#pragma once
// The choice of business when a sign-in answers that the account belongs to several: one card per
// business of the pending selection. A tap completes the sign-in with that business (cards do not
// react while the session is loading); a signed-in user leaves the home as the only page. Going
// back clears the pending selection, so that a later one opens this page again.

#include "controllers/auth_controller.h"
#include "core/state/state.h"
#include "models/login_result.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <optional>

class AccionGuardar;
class QVBoxLayout;

// One business: its name and a chevron, or a small spinner while the session is loading.
class BusinessCard : public QFrame
{
    Q_OBJECT
public:
    BusinessCard(const TenantOption &option, QWidget *parent = nullptr);

    const TenantOption &option() const { return option_; }
    void setLoading(bool loading);
    bool isLoading() const { return loading_; }

Q_SIGNALS:
    void tapped(const QString &tenantId);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TenantOption option_;
    bool loading_ = false;
    QWidget *chevron_;
    QWidget *spinner_;
};

class SelectBusinessScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SelectBusinessScreen(QWidget *parent = nullptr);

    QList<BusinessCard *> cards() const { return cards_; }

private:
    void showSelection(const std::optional<PendingTenantSelection> &pending);
    void onSessionState(const AuthState &state);
    void choose(const QString &tenantId);

    QPointer<state::Container> container_;
    AccionGuardar *mensajes_ = nullptr;
    QVBoxLayout *list_;
    QList<BusinessCard *> cards_;
    bool loading_ = false;
    bool sessionHeard_ = false;
    state::Watch sessionWatch_;
    state::Watch pendingWatch_;
};
