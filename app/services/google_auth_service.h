#pragma once
// Google sign-in in the user's external browser. The service handles Google and finally sends the
// browser to the loopback listener (DeepLinkService), which hands the result to the login screen.

#include <QCoro/QCoroTask>

#include <QString>

class GoogleAuthService
{
public:
    // The service's Google sign-in page: the REST base, "/auth/google/redirect", "?producto=quelvara".
    static QString signInAddress();

    // Arms the listener for this sign-in's one result, then hands the sign-in page to the system's
    // browser. Completes once the address was handed over (whether a browser took it is not looked
    // at); the result arrives later through DeepLinkService's callbacks. When the address cannot
    // be handed over, the wait is given up and the failure is thrown.
    QCoro::Task<> signInDesktop();
};
