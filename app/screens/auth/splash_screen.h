#pragma once
// The first page of every run, on the deep background: the brand block (112 on a desktop-wide
// window, 88 otherwise) over a small coral spinner, and the maker's mark at the bottom. When the
// session state first settles it replaces itself with the home (a user) or the login (none, or an
// error without a user); a loading state changes nothing.

#include "controllers/auth_controller.h"
#include "core/state/state.h"

#include <QWidget>

class CompanyTitle;
class NegocioBrand;
class Spinner;

class SplashScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SplashScreen(QWidget *parent = nullptr);

    // The brand's base size: 112 on a desktop-wide window, 88 otherwise.
    int brandSize() const;
    NegocioBrand *brand() const { return brand_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateBrand();
    void onSessionState(const AuthState &state);
    void leave(bool signedIn);

    NegocioBrand *brand_;
    Spinner *spinner_;
    CompanyTitle *company_;
    bool leaving_ = false;
    state::Watch sessionWatch_;
};
