#pragma once
// The update gate: wraps the whole application, outside the contract gate. For now it only shows
// its child.

#include "core/widgets/single_child_box.h"

class ActualizacionGate : public SingleChildBox
{
    Q_OBJECT
public:
    // `buildNumber` is the application's own build, compared with the service's builds.
    ActualizacionGate(int buildNumber, QWidget *child, QWidget *parent = nullptr)
        : SingleChildBox(child, parent), buildNumber_(buildNumber)
    { }

    int buildNumber() const { return buildNumber_; }

private:
    int buildNumber_;
};
