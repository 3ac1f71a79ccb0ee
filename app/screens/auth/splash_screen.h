#pragma once
// The first page of every run, on the deep background: the brand block (112 on a desktop-wide
// window, 88 otherwise) over a small coral spinner, and the maker's mark at the bottom. When the
// session state first settles it replaces itself with the home (a user) or the login (none, or an
// error without a user); a loading state changes nothing. Its blocks are made only once the session
// has been loading for a short wait (on the run's clock): a splash whose session settles sooner
// leaves without making them, and the next page is the first one drawn. `settled` says which page
// is to be drawn first has been made.

#include "controllers/auth_controller.h"
#include "core/clock.h"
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
    // Null until the blocks are made.
    NegocioBrand *brand() const { return brand_; }

Q_SIGNALS:
    // When a page for the window to show stands: the splash's blocks are made, or the page after
    // it is in the navigator in its place. The first time says what the window draws first; a
    // splash whose blocks were made says it again when it leaves.
    void settled();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void makeBlocks(bool evenIfLeaving = false);
    void updateBrand();
    void onSessionState(const AuthState &state);
    void leave(bool signedIn);

    NegocioBrand *brand_ = nullptr;
    Spinner *spinner_ = nullptr;
    CompanyTitle *company_ = nullptr;
    bool leaving_ = false;
    state::Watch sessionWatch_;
    std::unique_ptr<TimerHandle> esperaDeLosBloques_;
};
